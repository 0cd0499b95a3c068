// Loading and releasing fonts: the host's standard font, or a font of our own
// from DATA\FONTS under the game directory.
#include <cstdlib>
#include <cstring>

#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "common/host_table.h"
#include "toolkit/core/font_file.h"
#include "toolkit/core/game_directory.h"
#include "toolkit/core/join_text.h"

namespace {

constexpr const char* kStandardFontName = "STANDARD";
constexpr const char* kHostFontDictionary = "fonts";
constexpr const char* kHostFontTexture = "font1";
constexpr const char* kFontFolder = "\\DATA\\FONTS\\";
constexpr const char* kGlyphTexture = "font";
constexpr const char* kHighGlyphTexture = "font_high";
constexpr size_t kDictionaryPathSize = 256;
constexpr size_t kMetricsPathSize = 512;
constexpr int kNoSlot = -1;

// Borrows the host's width table and glyph texture; its dictionary is the host's
// own, neither loaded nor referenced here.
void LoadStandardFont(GUIFont& font) {
    const HostTable& host = Host();
    std::memcpy(&font.metrics, host.HostFontWidths, sizeof font.metrics);
    const int slot = host.HostTxdFindSlot(kHostFontDictionary);
    // Without the host's font dictionary there is nothing to ask for a texture.
    if (slot == kNoSlot) return;
    font.texture = host.HostTextureFind(host.HostTxdGet(slot), kHostFontTexture);
}

// Reads name.DAT for the widths and registers name.TXD under the slot name.
void LoadOwnFont(GUIFont& font, const char* name) {
    char metricsPath[kMetricsPathSize];
    if (JoinText(metricsPath, sizeof metricsPath, {kFontFolder, name, ".DAT"}))
        ReadFontFile(font.metrics, font.highWidths, metricsPath);

    char dictionaryPath[kDictionaryPathSize];
    if (!JoinGamePath(dictionaryPath, sizeof dictionaryPath, {kFontFolder, name, ".TXD"})) return;
    const HostTable& host = Host();
    const int slot = LoadTxdSlot(name, dictionaryPath);
    HostTxd* txd = host.HostTxdGet(slot);
    font.texture = host.HostTextureFind(txd, kGlyphTexture);
    font.highTexture = host.HostTextureFind(txd, kHighGlyphTexture);
}

}  // namespace

GUIFont* LoadFont(const char* name) {
    const FpuModeScope ownMode;
    // Zeroed: widths that no file sets, and those of a file that cannot be read, are 0.
    auto* font = static_cast<GUIFont*>(std::calloc(1, sizeof(GUIFont)));
    if (font == nullptr) return nullptr;
    if (std::strcmp(name, kStandardFontName) == 0)
        LoadStandardFont(*font);
    else
        LoadOwnFont(*font, name);
    return font;
}

void UnloadFont(GUIFont* font) { std::free(font); }

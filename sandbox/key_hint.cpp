/*
 * Draws a one-line reminder of the keys over the window's picture, using the game's own bitmap
 * font. Load takes the advance widths from the metrics file and the glyph grid from the first
 * texture of the texture file, and keeps both in memory. Draw does nothing until Load has
 * succeeded; it then uploads the grid once for the renderer it is given and copies one cell per
 * visible character.
 */
#include "key_hint.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "hostsim/texture_files.h"

namespace sandbox {

namespace {

namespace fs = std::filesystem;

// The font's glyph grid: characters from 0x20 on, 16 to a row, a cell 1/16 of
// the texture wide and 5/64 high; a glyph is 0.8 of the text size wide.
constexpr int kFirstGlyph = 0x20;
constexpr int kGlyphCount = 96;
constexpr int kGridColumns = 16;
constexpr double kCellV = 5.0 / 64;
constexpr double kCellWidthPerSize = 0.8;
// An advance of 32 moves on by a whole cell: at 16-pixel text a cell is 12.8 pixels wide, so an
// advance of 16 moves 6.4 pixels.
constexpr int kAdvanceUnitsPerCell = 32;

constexpr float kTextPixels = 16;
constexpr int kBandPadding = 4;

bool ReadBytes(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The advances after [PROP], and the space's after [REPLACEMENT_SPACE_CHAR].
bool ReadAdvances(const std::string& metrics, std::array<int, kGlyphCount>& advances) {
    const size_t prop = metrics.find("[PROP]");
    if (prop == std::string::npos) return false;
    // 6 is the length of "[PROP]", as 24 below is that of the other tag. Fewer than 96 numbers
    // behind it make the load fail.
    std::istringstream in(metrics.substr(prop + 6));
    for (int& a : advances)
        if (!(in >> a)) return false;
    const size_t space = metrics.find("[REPLACEMENT_SPACE_CHAR]");
    // This tag is optional: without it the space, entry 0, keeps the first number read after
    // [PROP].
    if (space != std::string::npos) std::istringstream(metrics.substr(space + 24)) >> advances[0];
    return true;
}

}  // namespace

const char* const KeyHint::kText =
    "F1 hide   Alt+C free camera   I K J L, Num+ Num- fly   mouse looks (Num 4 6 8 2 with Use Mouse Off)   "
    "Num 9 7 5 zoom   Num / settings   Num * animations   Num 1 path   Num 3 node   Ins take";

bool KeyHint::Load(const std::string& gameDirectory) {
    const fs::path fonts = fs::path(gameDirectory) / "DATA" / "FONTS";
    std::string metrics, txd;
    if (!ReadBytes(fonts / "px_font.DAT", metrics) || !ReadBytes(fonts / "px_font.TXD", txd)) return false;
    if (!ReadAdvances(metrics, advances_)) return false;
    const hostsim::TxdContents contents =
        hostsim::ReadTxd(reinterpret_cast<const uint8_t*>(txd.data()), txd.size());
    if (contents.textures.empty()) return false;
    const hostsim::Pixels& pixels = contents.textures.front().pixels;
    glyphsWidth_ = pixels.width;
    glyphsHeight_ = pixels.height;
    glyphs_ = pixels.rgba;
    loaded_ = glyphsWidth_ > 0 && glyphsHeight_ > 0;
    return loaded_;
}

void KeyHint::Draw(SDL_Renderer* renderer, int width, int /*height*/) {
    if (!shown_ || !loaded_) return;
    // A window opened anew (the screen size changed) has a renderer of its own.
    if (uploadedFor_ != renderer) {
        texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, glyphsWidth_,
                                     glyphsHeight_);
        // Recorded before the null check, so that a failed creation is not tried again on the next
        // frame with the same renderer.
        uploadedFor_ = renderer;
        if (texture_ == nullptr) return;
        // The pitch is 4 bytes per pixel. ABGR8888 names a packed 32-bit value, which a
        // little-endian machine stores as R, G, B, A.
        SDL_UpdateTexture(texture_, nullptr, glyphs_.data(), glyphsWidth_ * 4);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    }
    if (texture_ == nullptr) return;

    const int band = static_cast<int>(kTextPixels) + 2 * kBandPadding;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 170);
    const SDL_Rect strip{0, 0, width, band};
    SDL_RenderFillRect(renderer, &strip);

    const double cellWidth = kCellWidthPerSize * kTextPixels;
    const int cellW = glyphsWidth_ / kGridColumns;
    const int cellH = static_cast<int>(glyphsHeight_ * kCellV);
    double x = kBandPadding * 2;
    for (const char* p = kText; *p != '\0'; ++p) {
        // 'A' (65) gives index 33: column 1 of row 2. Through the unsigned cast, bytes above 0x7F
        // give 96 or more and are skipped without moving x.
        const int index = static_cast<unsigned char>(*p) - kFirstGlyph;
        if (index < 0 || index >= kGlyphCount) continue;
        if (*p != ' ') {
            const SDL_Rect source{index % kGridColumns * cellW, index / kGridColumns * cellH, cellW, cellH};
            const SDL_FRect target{static_cast<float>(x), static_cast<float>(kBandPadding),
                                   static_cast<float>(cellWidth), kTextPixels};
            SDL_RenderCopyF(renderer, texture_, &source, &target);
        }
        x += cellWidth * advances_[static_cast<size_t>(index)] / kAdvanceUnitsPerCell;
    }
}

}  // namespace sandbox

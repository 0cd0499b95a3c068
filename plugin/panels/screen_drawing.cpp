// What the plug-in draws itself: the shade over the game and the prompt's text.
#include "common/host_table.h"
#include "panels/panels.h"

namespace {

constexpr uint8_t kShadeAlpha = 200;
// The host's width table starts at the space and covers this many characters.
constexpr unsigned char kFirstWidth = 32;
constexpr int kWidthCount = 210;
// A glyph cell is 0.8 of the text size wide; a width of 32 advances one cell.
constexpr double kCellWidthPerSize = 0.8;
constexpr double kWidthUnitsPerCell = 32;

// The advance of a character in the host's standard font, in width units.
int HostAdvance(unsigned char ch) {
    const int index = ch - kFirstWidth;
    if (index < 0 || index >= kWidthCount) return 0;
    return Host().HostFontWidths[index];
}

double UnitsToPixels(int units, float sizePx) { return units * kCellWidthPerSize * sizePx / kWidthUnitsPerCell; }

}  // namespace

void DrawScreenShade() {
    const HostTable& host = Host();
    DrawFilledRect(0, 0, static_cast<float>(*host.HostScreenWidth), static_cast<float>(*host.HostScreenHeight), 0, 0,
                   0, kShadeAlpha);
}

void DrawPromptText(const char* text, HostTexture* glyphs, float x, float y, float size, uint8_t r, uint8_t g,
                    uint8_t b, uint8_t a, int alignment) {
    if (text == nullptr || text[0] == '\0') return;
    GUIFont font{};  // only its texture is drawn with
    font.texture = glyphs;
    float px = ToScreenX(x);
    const float py = ToScreenY(y);
    const float ps = ToScreenY(size);
    if (alignment == 1 || alignment == 2) {
        int width = 0;
        for (const char* c = text; *c != '\0'; ++c) width += HostAdvance(static_cast<unsigned char>(*c));
        const double pixels = UnitsToPixels(width, ps);
        px = static_cast<float>(px - (alignment == 1 ? pixels / 2 : pixels));
    }
    for (const char* c = text; *c != '\0'; ++c) {
        const auto ch = static_cast<unsigned char>(*c);
        if (ch != ' ') DrawGlyph(ch, &font, px, py, ps, r, g, b, a);
        px = static_cast<float>(px + UnitsToPixels(HostAdvance(ch), ps));
    }
}

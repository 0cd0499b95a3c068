// Measuring and drawing text with a bitmap font.
#include "brisel/brisel.h"
#include "common/host_table.h"
#include "toolkit/core/quad.h"

namespace {

// The width table and the glyph grid cover these characters only.
constexpr unsigned char kFirstGlyph = 0x20;
constexpr unsigned char kLastGlyph = 0xEF;
constexpr unsigned char kSpace = 0x20;
// A glyph cell is 0.8 of the text size wide; a width of 32 advances one cell.
constexpr double kCellWidthPerSize = 0.8;
constexpr double kWidthUnitsPerCell = 32;
// The grid: 16 columns across the texture, rows of 5/64 of its height.
constexpr int kGridColumns = 16;
constexpr float kCellU = 0.0625f;
constexpr float kCellV = 0.078125f;

bool HasGlyph(unsigned char ch) { return ch >= kFirstGlyph && ch <= kLastGlyph; }

// The character's advance in width units; 0 where the table has no entry.
int AdvanceOf(const GUIFont& font, unsigned char ch) {
    if (ch == kSpace) return font.metrics.spaceWidth;
    if (!HasGlyph(ch)) return 0;
    return font.metrics.widths[ch - kFirstGlyph];
}

// Width units to pixels at a text size of sizePx pixels.
double UnitsToPixels(int units, float sizePx) { return units * kCellWidthPerSize * sizePx / kWidthUnitsPerCell; }

// What the glyphs of one line share, worked out once for the line.
struct GlyphLine {
    DrawQueueRoot* queue;
    HostAddr texture;
    uint32_t colour;    // as the vertices store it
    float top, bottom;  // the cells' edges, pixels
    double cellWidth;   // pixels
};

// The line of glyphs of this font, size pixels high, centred on y pixels.
GlyphLine LineOf(DrawQueueRoot& queue, const GUIFont& font, float y, float size, QuadColour colour) {
    return GlyphLine{&queue, HostAddr::Of(font.texture), VertexColour(colour), y - size / 2, y + size / 2,
                     kCellWidthPerSize * size};
}

// Queues the glyph cell of ch (which has one), its left edge at x pixels.
inline void QueueGlyph(const GlyphLine& line, unsigned char ch, float x) {
    DrawVertex* out = AddCommandInPlace(*line.queue, kQuadStates, line.texture);
    if (out == nullptr) return;
    const int cell = ch - kFirstGlyph;
    const float uLeft = static_cast<float>(cell % kGridColumns) * kCellU;
    const float vTop = static_cast<float>(cell / kGridColumns) * kCellV;
    const float uRight = uLeft + kCellU;
    const float vBottom = vTop + kCellV;
    const float right = static_cast<float>(x + line.cellWidth);
    WriteRectVertices(out, {x, line.top, right, line.bottom, uLeft, vTop, uRight, vBottom}, line.colour);
}

}  // namespace

int GetTextWidth(GUIFont* font, const char* text) {
    if (font == nullptr || text == nullptr) return 0;
    int width = 0;
    for (const char* p = text; *p != '\0'; ++p) width += AdvanceOf(*font, static_cast<unsigned char>(*p));
    return width;
}

int DrawString(const char* text, GUIFont* font, float x, float y, float size, uint8_t r, uint8_t g, uint8_t b,
               uint8_t a, int alignment) {
    if (text == nullptr || text[0] == '\0' || font == nullptr) return 0;
    float px = ToScreenX(x);
    const float py = ToScreenY(y);
    const float ps = ToScreenY(size);
    if (alignment == 1 || alignment == 2) {
        const double width = UnitsToPixels(GetTextWidth(font, text), ps);
        px = static_cast<float>(px - (alignment == 1 ? width / 2 : width));
    }
    const GlyphLine line = LineOf(*Host().DrawQueue, *font, py, ps, QuadColour{r, g, b, a});
    for (const char* p = text; *p != '\0'; ++p) {
        const auto ch = static_cast<unsigned char>(*p);
        // A space, and a character outside the grid, queue nothing.
        if (ch != kSpace && HasGlyph(ch)) QueueGlyph(line, ch, px);
        px = static_cast<float>(px + UnitsToPixels(AdvanceOf(*font, ch), ps));
    }
    return 1;
}

void DrawGlyph(unsigned char ch, GUIFont* font, float x, float y, float size, uint8_t r, uint8_t g, uint8_t b,
               uint8_t a) {
    // Outside the grid there is no cell to draw.
    if (font == nullptr || !HasGlyph(ch)) return;
    QueueGlyph(LineOf(*Host().DrawQueue, *font, y, size, QuadColour{r, g, b, a}), ch, x);
}

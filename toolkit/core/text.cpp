// Measuring and drawing text with a bitmap font. Text is single-byte
// Windows-1252, the code page Windows gives file names in.
#include <array>
#include <cstring>

#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "common/host_table.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/quad.h"
#include "toolkit/core/screen.h"
#include "toolkit/core/text_fit.h"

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

// Characters numbered from the first glyph on: the index into the width
// table and the glyph grid. Characters below the first wrap round to large
// numbers, so one comparison tells whether a character has an entry.
constexpr unsigned kCells = kLastGlyph - kFirstGlyph + 1;
constexpr unsigned kSpaceCell = kSpace - kFirstGlyph;
unsigned CellOf(unsigned char ch) { return static_cast<unsigned>(ch) - kFirstGlyph; }

bool HasGlyph(unsigned cell) { return cell < kCells; }

// Windows-1252's 0xF0..0xFF, the cells right after the grid's, come from the
// font's second texture, and with them the grid's last row, 0xE0..0xEF: that
// row runs past the bottom edge of the grid's texture (13 rows of 5/64), and
// the second texture holds it whole. There the two rows (0xE0.., 0xF0..) are
// cells of the grid's size, 5/16 of that texture's height each. A font
// without one draws 0xE0..0xEF from the grid and 0xF0..0xFF as these letters
// of the grid without their marks (÷ has none).
constexpr unsigned kHighCells = 16;
constexpr unsigned kSecondFirstCell = kCells - kGridColumns;  // 0xE0
constexpr unsigned kSecondCells = kGridColumns + kHighCells;  // 0xE0..0xFF
constexpr float kSecondCellV = 0.3125f;
constexpr char kHighFallback[kHighCells + 1] = "dnooooo?ouuuuyty";
bool IsHighCell(unsigned cell) { return cell - kCells < kHighCells; }
unsigned FallbackCell(unsigned highCell) { return CellOf(static_cast<unsigned char>(kHighFallback[highCell - kCells])); }

// The advance of one of 0xF0..0xFF (or of a control character, 0), in
// width units. Apart, so that the common path below stays small.
[[gnu::noinline, gnu::cold]] int UpperAdvanceOf(const GUIFont& font, unsigned cell) {
    if (!IsHighCell(cell)) return 0;
    return font.highTexture != nullptr ? font.highWidths[cell - kCells] : font.metrics.widths[FallbackCell(cell)];
}

// The advance of the character in this cell, in width units; 0 where the table has no entry.
inline int AdvanceOf(const GUIFont& font, unsigned cell) {
    if (cell == kSpaceCell) return font.metrics.spaceWidth;
    if (HasGlyph(cell)) return font.metrics.widths[cell];
    return UpperAdvanceOf(font, cell);
}

// Width units to pixels at a text size of sizePx pixels.
double UnitsToPixels(int units, float sizePx) { return units * kCellWidthPerSize * sizePx / kWidthUnitsPerCell; }

// A cell's texture rectangle in the glyph grid, fractions; laid out as TextureLanes.
struct alignas(16) CellRect {
    float uLeft, vTop, uRight, vBottom;
};

// The texture rectangles of a grid's cells, cellV high, worked out once; every
// product and sum here is exact.
template <unsigned Cells>
constexpr std::array<CellRect, Cells> MakeCellRects(float cellV) {
    std::array<CellRect, Cells> rects{};
    for (unsigned cell = 0; cell < Cells; ++cell) {
        const float uLeft = static_cast<float>(cell % kGridColumns) * kCellU;
        const float vTop = static_cast<float>(cell / kGridColumns) * cellV;
        rects[cell] = CellRect{uLeft, vTop, uLeft + kCellU, vTop + cellV};
    }
    return rects;
}
constexpr std::array<CellRect, kCells> kCellRects = MakeCellRects<kCells>(kCellV);
constexpr std::array<CellRect, kSecondCells> kSecondCellRects = MakeCellRects<kSecondCells>(kSecondCellV);

// What the glyphs of one line share, worked out once for the line.
struct GlyphLine {
    CommandRun* queue;
    HostAddr texture;
    RowLanes row;       // the cells' top and bottom edges, pixels, and the colour
    double cellWidth;   // pixels
};

// The line of glyphs of this font, size pixels high, centred on y pixels.
GlyphLine LineOf(CommandRun& queue, const GUIFont& font, float y, float size, QuadColour colour) {
    return GlyphLine{&queue, HostAddr::Of(font.texture), RowLanesOf(y - size / 2, y + size / 2, VertexColour(colour)),
                     kCellWidthPerSize * size};
}

// Queues a glyph cell (one of the grid's), its left edge at x pixels.
inline void QueueGlyph(const GlyphLine& line, unsigned cell, float x) {
    DrawVertex* out = AddCommandInRun(*line.queue, kQuadStates, line.texture);
    if (out == nullptr) return;
    QuadLanes uv;
    std::memcpy(&uv, &kCellRects[cell], sizeof uv);
    const float right = static_cast<float>(x + line.cellWidth);
    WriteRowRect(out, line.row, x, right, uv);
}

// Queues a cell of the second texture, its left edge at x pixels.
void QueueSecondCell(const GlyphLine& line, HostAddr texture, unsigned secondCell, float x) {
    DrawVertex* out = AddCommandInRun(*line.queue, kQuadStates, texture);
    if (out == nullptr) return;
    QuadLanes uv;
    std::memcpy(&uv, &kSecondCellRects[secondCell], sizeof uv);
    const float right = static_cast<float>(x + line.cellWidth);
    WriteRowRect(out, line.row, x, right, uv);
}

// Queues one of 0xE0..0xFF: from the font's second texture, or else from
// the grid, 0xF0..0xFF as their fallback letters.
[[gnu::noinline]] void QueueUpperGlyph(const GlyphLine& line, const GUIFont& font, unsigned cell, float x) {
    if (font.highTexture != nullptr)
        QueueSecondCell(line, HostAddr::Of(font.highTexture), cell - kSecondFirstCell, x);
    else
        QueueGlyph(line, HasGlyph(cell) ? cell : FallbackCell(cell), x);
}

}  // namespace

int TextWidth(GUIFont* font, const char* text) {
    if (font == nullptr || text == nullptr) return 0;
    int width = 0;
    for (const char* p = text; *p != '\0'; ++p) width += AdvanceOf(*font, CellOf(static_cast<unsigned char>(*p)));
    return width;
}

size_t FittingLength(const GUIFont& font, const char* text, float sizePx, double maxWidthPx) {
    double width = 0;
    size_t n = 0;
    for (const char* p = text; *p != '\0'; ++p, ++n) {
        width += UnitsToPixels(AdvanceOf(font, CellOf(static_cast<unsigned char>(*p))), sizePx);
        if (width > maxWidthPx) break;
    }
    return n;
}

double TextWidthPixels(GUIFont& font, const char* text, float sizePx) {
    return UnitsToPixels(TextWidth(&font, text), sizePx);
}

int GetTextWidth(GUIFont* font, const char* text) {
    const FpuModeScope ownMode;
    return TextWidth(font, text);
}

PX_OUTSIDE_SCOPE int QueueString(const char* text, GUIFont* font, float x, float y, float size, uint8_t r, uint8_t g, uint8_t b,
                uint8_t a, int alignment) {
    if (text == nullptr || text[0] == '\0' || font == nullptr) return 0;
    // One look-up of the host for the whole line.
    const HostTable& host = Host();
    const Screen screen = ScreenOf(host);
    float px = PixelsX(screen, x);
    const float py = PixelsY(screen, y);
    const float ps = PixelsY(screen, size);
    if (alignment == 1 || alignment == 2) {
        const double width = UnitsToPixels(TextWidth(font, text), ps);
        px = static_cast<float>(px - (alignment == 1 ? width / 2 : width));
    }
    CommandRun run = StartRun(*host.DrawQueue);
    const GlyphLine line = LineOf(run, *font, py, ps, QuadColour{r, g, b, a});
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned cell = CellOf(static_cast<unsigned char>(*p));
        // A space, and a control character, queue nothing.
        if (cell != kSpaceCell && cell < kSecondFirstCell) [[likely]]
            QueueGlyph(line, cell, px);
        else if (cell - kSecondFirstCell < kSecondCells) [[unlikely]]
            QueueUpperGlyph(line, *font, cell, px);
        px = static_cast<float>(px + UnitsToPixels(AdvanceOf(*font, cell), ps));
    }
    EndRun(run);
    return 1;
}

int DrawString(const char* text, GUIFont* font, float x, float y, float size, uint8_t r, uint8_t g, uint8_t b,
               uint8_t a, int alignment) {
    const FpuModeScope ownMode;
    return QueueString(text, font, x, y, size, r, g, b, a, alignment);
}

namespace {

PX_OUTSIDE_SCOPE void QueueGlyphAt(unsigned char ch, GUIFont* font, float x, float y, float size, QuadColour colour) {
    // A control character has no cell to draw.
    const unsigned cell = CellOf(ch);
    if (font == nullptr || !(HasGlyph(cell) || IsHighCell(cell))) return;
    CommandRun run = StartRun(*Host().DrawQueue);
    const GlyphLine line = LineOf(run, *font, y, size, colour);
    if (cell < kSecondFirstCell)
        QueueGlyph(line, cell, x);
    else
        QueueUpperGlyph(line, *font, cell, x);
    EndRun(run);
}

}  // namespace

void DrawGlyph(unsigned char ch, GUIFont* font, float x, float y, float size, uint8_t r, uint8_t g, uint8_t b,
               uint8_t a) {
    const FpuModeScope ownMode;
    QueueGlyphAt(ch, font, x, y, size, QuadColour{r, g, b, a});
}

// Bitmap fonts for the toolkit's glyph grid, rendered with FreeType: 16
// columns, rows of 5/64 of the texture's height, the characters 0x20 to 0xEF
// in order; each glyph white, its coverage in alpha, so that vertex colours
// tint it. Widths are the glyphs' advances in 1/32 of the cell width.
// Single-byte text is Windows-1252, the code page file names come in: its
// characters 0x80 to 0xEF are in the grid, and 0xF0 to 0xFF, for which the
// grid has no room, in a second texture of cells of the same size. Its first
// row repeats 0xE0 to 0xEF: the grid's 13 rows of 5/64 are 65/64 of its
// height, so its last row runs past the texture's bottom edge (wrapped, the
// edge of the texture's top would show under those glyphs, and the cedilla
// of ç is cut), and text draws them whole from the second texture instead.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assets.h"

namespace assets {

namespace {

constexpr int kFirstChar = 0x20;
constexpr int kCharCount = 208;  // 0x20 .. 0xEF
constexpr int kColumns = 16;
constexpr double kRowShare = 5.0 / 64.0;
constexpr int kWidthUnits = 32;  // a width of 32 advances one whole cell
constexpr int kSpaceIndex = 208, kFixedIndex = 209;
constexpr int kPropRows = 12, kPropColumns = 8;  // the .DAT file's widths: 0x20 .. 0x7F
constexpr int kSecondFirstChar = 0xE0, kSecondCharCount = 32;  // the second texture: 0xE0 .. 0xFF
constexpr int kHighFirstChar = 0xF0;                            // the characters past the grid
constexpr int kSecondHeightShare = 4;  // it is 1/4 as high as the grid: two rows of 5/64 fit
constexpr int kPropHighFirst = 0x80, kPropHighRows = 16;  // [PROP_HIGH]: 0x80 .. 0xFF

// Unicode of the single-byte characters 0x80..0x9F (Windows code page 1252);
// 0 where the code page has none. 0xA0..0xEF are Latin-1 and map to themselves.
constexpr uint32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t UnicodeOf(int ch) { return ch >= 0x80 && ch < 0xA0 ? kCp1252High[ch - 0x80] : static_cast<uint32_t>(ch); }

// A texture of white pixels with no coverage, so that filtering never
// darkens a glyph's edge.
Texture BlankTexture(const std::string& name, int width, int height) {
    Texture t{name, width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0)};
    for (size_t i = 0; i < t.rgba.size(); i += 4) t.rgba[i] = t.rgba[i + 1] = t.rgba[i + 2] = 255;
    return t;
}

struct FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeType() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Copies a glyph's coverage into its cell with the pen at the cell's left
// edge and the baseline `baseline` pixels below the cell's top; what would
// leave the cell is cut.
void Blit(const FT_GlyphSlot glyph, Texture& t, int cellX, int cellY, int cellW, int cellH, int baseline) {
    const FT_Bitmap& bitmap = glyph->bitmap;
    const int left = std::max(0, glyph->bitmap_left);
    const int top = baseline - glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row)
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
            if (x < 0 || x >= cellW || y < 0 || y >= cellH || cellY + y >= t.height) continue;
            uint8_t* p = &t.rgba[(static_cast<size_t>(cellY + y) * t.width + cellX + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = bitmap.buffer[row * bitmap.pitch + col];
        }
}

}  // namespace

bool RenderFont(const std::string& fontFile, int size, const std::string& textureName, Font& font,
                std::string& error) {
    FreeType ft;
    if (FT_Init_FreeType(&ft.library) != 0 || FT_New_Face(ft.library, fontFile.c_str(), 0, &ft.face) != 0) {
        error = "cannot read the font " + fontFile;
        return false;
    }
    const int cellW = size / kColumns;
    const int cellH = static_cast<int>(std::lround(size * kRowShare));
    // The em takes 3/4 of the cell's height: ascenders and descenders fit.
    FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(cellH * 3 / 4));
    const int ascent = static_cast<int>(ft.face->size->metrics.ascender >> 6);
    const int descent = static_cast<int>(-(ft.face->size->metrics.descender >> 6));
    const int baseline = (cellH - (ascent + descent)) / 2 + ascent;

    font.texture = BlankTexture(textureName, size, size);
    font.high = BlankTexture(textureName + "_high", size, size / kSecondHeightShare);
    // Draws character ch into the cell at (cellX, cellY) of t; its width, 0
    // when the font has no glyph for it.
    const auto renderGlyph = [&](int ch, Texture& t, int cellX, int cellY) {
        const uint32_t code = UnicodeOf(ch);
        if (code == 0 || FT_Get_Char_Index(ft.face, code) == 0 || FT_Load_Char(ft.face, code, FT_LOAD_RENDER) != 0)
            return 0;
        Blit(ft.face->glyph, t, cellX, cellY, cellW, cellH, baseline);
        const double advance = ft.face->glyph->advance.x / 64.0;
        return std::clamp(static_cast<int>(std::lround(advance * kWidthUnits / cellW)), 0, kWidthUnits);
    };
    int widest = 0;
    for (int n = 0; n < kCharCount; ++n) {
        const int width = renderGlyph(kFirstChar + n, font.texture, (n % kColumns) * cellW, (n / kColumns) * cellH);
        font.metrics[n] = static_cast<uint8_t>(width);
        widest = std::max(widest, width);
    }
    for (int n = 0; n < kSecondCharCount; ++n) {
        const int ch = kSecondFirstChar + n;
        const int width = renderGlyph(ch, font.high, (n % kColumns) * cellW, (n / kColumns) * cellH);
        if (ch >= kHighFirstChar) font.highWidths[ch - kHighFirstChar] = static_cast<uint8_t>(width);
    }
    font.metrics[kSpaceIndex] = font.metrics[0];
    font.metrics[kFixedIndex] = static_cast<uint8_t>(widest);
    return true;
}

std::string FontMetricsText(const Font& font, const std::string& fontName) {
    std::string text = "# " + fontName + ": advance widths of the characters 0x20 to 0x7F, 8 a line,\r\n"
                       "# in 1/32 of the glyph cell's width\r\n[PROP]\r\n";
    char number[8];
    for (int row = 0; row < kPropRows; ++row) {
        for (int col = 0; col < kPropColumns; ++col) {
            std::snprintf(number, sizeof number, col == 0 ? "%d" : "  %d", font.metrics[row * kPropColumns + col]);
            text += number;
        }
        text += "\r\n";
    }
    // Our own entry, which readers of the three above skip: the widths of
    // Windows-1252's characters 0x80 to 0xFF, which text beyond ASCII (file
    // names) needs.
    text += "# the characters 0x80 to 0xFF (Windows-1252), 8 a line\r\n[PROP_HIGH]\r\n";
    for (int row = 0; row < kPropHighRows; ++row) {
        for (int col = 0; col < kPropColumns; ++col) {
            const int ch = kPropHighFirst + row * kPropColumns + col;
            const uint8_t width = ch < kHighFirstChar ? font.metrics[ch - kFirstChar] : font.highWidths[ch - kHighFirstChar];
            std::snprintf(number, sizeof number, col == 0 ? "%d" : "  %d", width);
            text += number;
        }
        text += "\r\n";
    }
    text += "[REPLACEMENT_SPACE_CHAR]\r\n" + std::to_string(font.metrics[kSpaceIndex]) + "\r\n";
    text += "[UNPROP]\r\n" + std::to_string(font.metrics[kFixedIndex]) + "\r\n";
    return text;
}

}  // namespace assets

// pelorix-assets: the game files we ship, drawn and written at build time.
// Each producer is a free function returning plain data; main.cpp writes it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// A texture to write: rows from the top, 4 bytes a pixel red, green, blue,
// alpha (not premultiplied).
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// A whole texture-dictionary file (RenderWare 3.6 stream, Direct3D 9 platform),
// every texture 8888 with one level, linear filter, wrap addressing.
std::vector<uint8_t> WriteTxd(const std::vector<Texture>& textures);

// The atlas "gui" (1024 x 1024) and the ten named textures of the toolkit.
std::vector<Texture> DrawGuiTextures();

// A bitmap font laid out in the toolkit's glyph grid.
struct Font {
    Texture texture;                // the glyph grid
    std::array<uint8_t, 210> metrics{};  // widths of 0x20..0xEF, space width, fixed width
    Texture high;                   // 0xE0..0xFF: two rows of cells of the grid's size, 1/4 of its height
    std::array<uint8_t, 16> highWidths{};  // their widths
};

// Renders the characters 0x20 to 0xEF of a TrueType font (Windows-1252) into
// a square grid texture of `size` pixels, named `textureName`, and 0xE0 to
// 0xFF into a texture `textureName`_high of two rows; measures their widths
// in 1/32 of a cell. False with the reason in `error` when the font cannot be
// read.
bool RenderFont(const std::string& fontFile, int size, const std::string& textureName, Font& font,
                std::string& error);

// The metrics file of a toolkit font: [PROP] widths of 0x20..0x7F,
// [PROP_HIGH] widths of 0x80..0xFF, the space width and the fixed width,
// lines ending in CR LF.
std::string FontMetricsText(const Font& font, const std::string& fontName);

// The logo banner: a 300 x 100, 24-bit bottom-up BMP file image with the two
// trailing padding bytes, 90 056 bytes. Text in the given TrueType font.
bool DrawLogoBmp(const std::string& fontFile, std::vector<uint8_t>& bmp, std::string& error);

inline constexpr int kLogoWidth = 300;
inline constexpr int kLogoHeight = 100;
inline constexpr size_t kLogoFileBytes = 90056;

}  // namespace assets

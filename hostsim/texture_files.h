// Decoders for the image files the simulated host reads: RenderWare texture
// dictionaries (8888 and DXT1/3/5 textures) and uncompressed BMP images.
// They work on bytes already in memory, check every size against what is
// there, and answer a damaged file with an error text instead of pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostsim {

// Pixels rows from the top, 4 bytes a pixel in the order red, green, blue, alpha.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

struct DecodedTexture {
    std::string name;
    Pixels pixels;
};

// What a dictionary file yields: its readable textures, and one line per
// texture or file that could not be read.
struct TxdContents {
    std::vector<DecodedTexture> textures;
    std::vector<std::string> problems;
};

// Largest width or height we accept from a file; anything above is damage.
inline constexpr int kMaxImageSide = 8192;

// Reads a texture-dictionary stream. A damaged stream yields no texture at all;
// a texture in a format we cannot read is left out and named in `problems`.
TxdContents ReadTxd(const uint8_t* data, size_t size);

// Decodes S3TC data of `fourcc` ('DXT1', 'DXT3', 'DXT5' as four characters)
// into `out`; false when the format is none of these or the data is short.
bool DecodeDxt(const char fourcc[4], int width, int height, const uint8_t* data, size_t size, Pixels& out);

// Reads an uncompressed 24- or 32-bit BMP (bottom-up or top-down) from at most
// `size` bytes. False, with the reason in `error`, for anything else.
bool ReadBmp(const uint8_t* data, size_t size, Pixels& out, std::string& error);

}  // namespace hostsim

// S3TC (DXT1, DXT3, DXT5) decoding: texture editors save compressed textures
// by default, so dictionaries made with them hold these.
#include <cstring>

#include "hostsim/texture_files.h"

namespace hostsim {

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A 5:6:5 colour widened to 8 bits a channel, the low bits repeating the high ones.
Rgba Expand565(uint16_t c) {
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
            static_cast<uint8_t>(b << 3 | b >> 2), 255};
}

// Weighted mean of two colours: (wa * a + wb * b) / (wa + wb) per channel.
Rgba Mix(Rgba a, Rgba b, int wa, int wb) {
    const int sum = wa + wb;
    return {static_cast<uint8_t>((wa * a.r + wb * b.r) / sum), static_cast<uint8_t>((wa * a.g + wb * b.g) / sum),
            static_cast<uint8_t>((wa * a.b + wb * b.b) / sum), 255};
}

// The 16 colours of a colour block. DXT1 blocks whose first colour is not
// above the second have three colours and transparent black; DXT3 and DXT5
// colour blocks always have four.
void DecodeColourBlock(const uint8_t* block, bool dxt1, Rgba out[16]) {
    const uint16_t c0 = Read16(block), c1 = Read16(block + 2);
    Rgba palette[4] = {Expand565(c0), Expand565(c1), {}, {}};
    if (!dxt1 || c0 > c1) {
        palette[2] = Mix(palette[0], palette[1], 2, 1);
        palette[3] = Mix(palette[0], palette[1], 1, 2);
    } else {
        palette[2] = Mix(palette[0], palette[1], 1, 1);
        palette[3] = {0, 0, 0, 0};
    }
    uint32_t indices = 0;
    std::memcpy(&indices, block + 4, 4);  // little-endian host
    for (int i = 0; i < 16; ++i) out[i] = palette[(indices >> (2 * i)) & 3];
}

// DXT3: sixteen explicit 4-bit alphas, first pixel in the low nibble.
void DecodeExplicitAlpha(const uint8_t* block, Rgba colours[16]) {
    for (int i = 0; i < 16; ++i) {
        const int nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
        colours[i].a = static_cast<uint8_t>(nibble * 17);
    }
}

// DXT5: two end alphas and sixteen 3-bit indices into the ramp between them.
void DecodeInterpolatedAlpha(const uint8_t* block, Rgba colours[16]) {
    const int a0 = block[0], a1 = block[1];
    int ramp[8] = {a0, a1};
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i) ramp[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i <= 4; ++i) ramp[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        ramp[6] = 0;
        ramp[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t{block[2 + i]} << (8 * i);
    for (int i = 0; i < 16; ++i) colours[i].a = static_cast<uint8_t>(ramp[(bits >> (3 * i)) & 7]);
}

}  // namespace

bool DecodeDxt(const char fourcc[4], int width, int height, const uint8_t* data, size_t size, Pixels& out) {
    int kind = 0;
    if (std::memcmp(fourcc, "DXT1", 4) == 0) kind = 1;
    else if (std::memcmp(fourcc, "DXT3", 4) == 0) kind = 3;
    else if (std::memcmp(fourcc, "DXT5", 4) == 0) kind = 5;
    if (kind == 0 || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;

    const size_t blockBytes = kind == 1 ? 8 : 16;
    const size_t blocksX = (static_cast<size_t>(width) + 3) / 4, blocksY = (static_cast<size_t>(height) + 3) / 4;
    if (size < blocksX * blocksY * blockBytes) return false;

    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    for (size_t by = 0; by < blocksY; ++by) {
        for (size_t bx = 0; bx < blocksX; ++bx) {
            const uint8_t* block = data + (by * blocksX + bx) * blockBytes;
            Rgba colours[16];
            DecodeColourBlock(kind == 1 ? block : block + 8, kind == 1, colours);
            if (kind == 3) DecodeExplicitAlpha(block, colours);
            if (kind == 5) DecodeInterpolatedAlpha(block, colours);
            for (int i = 0; i < 16; ++i) {
                const size_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                if (x >= static_cast<size_t>(width) || y >= static_cast<size_t>(height)) continue;
                std::memcpy(&out.rgba[(y * width + x) * 4], &colours[i], 4);
            }
        }
    }
    return true;
}

}  // namespace hostsim

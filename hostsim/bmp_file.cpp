// Reading uncompressed Windows bitmaps: 24 and 32 bits a pixel, rows
// bottom-up (positive height) or top-down (negative height).
#include <cstring>
#include <string>

#include "hostsim/texture_files.h"

namespace hostsim {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kMinInfoHeaderBytes = 40;
constexpr uint32_t kCompressionNone = 0;

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool Fail(std::string& error, const char* why) {
    error = why;
    return false;
}

}  // namespace

bool ReadBmp(const uint8_t* data, size_t size, Pixels& out, std::string& error) {
    if (data == nullptr || size < kFileHeaderBytes + kMinInfoHeaderBytes) return Fail(error, "too short for a BMP");
    if (data[0] != 'B' || data[1] != 'M') return Fail(error, "no BMP signature");
    // A file size in the header bounds what we read, so that a memory source
    // larger than its image (the logo comes with a generous length) is never
    // read past the image's end.
    const uint32_t declared = Le32(data + 2);
    if (declared >= kFileHeaderBytes + kMinInfoHeaderBytes && declared < size) size = declared;

    const uint32_t pixelOffset = Le32(data + 10);
    const uint32_t infoSize = Le32(data + 14);
    const int32_t width = static_cast<int32_t>(Le32(data + 18));
    const int32_t rawHeight = static_cast<int32_t>(Le32(data + 22));
    const uint16_t planes = Le16(data + 26);
    const uint16_t bits = Le16(data + 28);
    const uint32_t compression = Le32(data + 30);

    if (infoSize < kMinInfoHeaderBytes || planes != 1) return Fail(error, "damaged info header");
    if (bits != 24 && bits != 32) return Fail(error, "only 24- and 32-bit BMPs are read");
    if (compression != kCompressionNone) return Fail(error, "compressed BMPs are not read");
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -int64_t{rawHeight} : rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return Fail(error, "image size out of range");

    const size_t bytesPerPixel = bits / 8;
    const size_t rowBytes = (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t{3};
    if (pixelOffset < kFileHeaderBytes + infoSize || pixelOffset > size ||
        (size - pixelOffset) / rowBytes < static_cast<size_t>(height))
        return Fail(error, "pixel rows cut short");

    out.width = width;
    out.height = static_cast<int>(height);
    out.rgba.assign(static_cast<size_t>(width) * out.height * 4, 0);
    bool anyAlpha = false;
    for (int y = 0; y < out.height; ++y) {
        const size_t fileRow = topDown ? y : out.height - 1 - y;
        const uint8_t* src = data + pixelOffset + fileRow * rowBytes;
        uint8_t* dst = &out.rgba[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x, src += bytesPerPixel, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = bytesPerPixel == 4 ? src[3] : 255;
            anyAlpha = anyAlpha || dst[3] != 0;
        }
    }
    // Most 32-bit writers leave the fourth byte 0: such an image is opaque.
    if (bytesPerPixel == 4 && !anyAlpha)
        for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return true;
}

}  // namespace hostsim

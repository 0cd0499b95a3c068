// Reading RenderWare texture-dictionary streams (Direct3D 9 platform): the
// chunk tree, each texture's header, and its first mip level.
#include <cstdio>
#include <cstring>
#include <string>

#include "hostsim/texture_files.h"

namespace hostsim {

namespace {

// Turns a texture-dictionary stream into RGBA pixels by walking nested chunks. ReadTxd opens the
// dictionary, takes its texture count, and hands the struct of each texture to ReadTexture, which
// checks the header before choosing a decoder. Each chunk becomes a Reader limited to its own
// payload, so a wrong size inside one cannot lead reads into its neighbour. Results sort into
// three outcomes: decoded, left out as unsupported, or damaged, which discards every texture of
// the file.
constexpr uint32_t kChunkStruct = 0x01;
constexpr uint32_t kChunkTextureNative = 0x15;
constexpr uint32_t kChunkTextureDictionary = 0x16;
constexpr uint32_t kPlatformD3D9 = 9;
// platform, filter, name, mask, raster format, d3d format, width, height,
// depth, levels, raster type, flags
constexpr size_t kNativeHeaderBytes = 4 + 4 + 32 + 32 + 4 + 4 + 2 + 2 + 1 + 1 + 1 + 1;
constexpr uint32_t kRasterFormatMask = 0x0F00;
constexpr uint32_t kRasterFormat8888 = 0x0500;
constexpr uint32_t kRasterFormat888 = 0x0600;
constexpr uint32_t kRasterPaletteBits = 0x6000;
constexpr uint32_t kD3dA8R8G8B8 = 21;
constexpr uint32_t kD3dX8R8G8B8 = 22;

// A bounded window on the stream; every read checks what is left.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    // Cannot wrap below zero, because pos only advances after a check that enough bytes are left.
    size_t Left() const { return size - pos; }
    bool Skip(size_t n) {
        if (n > Left()) return false;
        pos += n;
        return true;
    }
    bool U8(uint32_t& v) {
        if (Left() < 1) return false;
        v = data[pos++];
        return true;
    }
    bool U16(uint32_t& v) {
        if (Left() < 2) return false;
        // Low byte first: the bytes 00 01 give 256.
        v = data[pos] | data[pos + 1] << 8;
        pos += 2;
        return true;
    }
    bool U32(uint32_t& v) {
        if (Left() < 4) return false;
        // Widened to unsigned before shifting, since a top byte of 128 or more shifted by 24 would
        // not fit a signed int.
        v = uint32_t{data[pos]} | uint32_t{data[pos + 1]} << 8 | uint32_t{data[pos + 2]} << 16 |
            uint32_t{data[pos + 3]} << 24;
        pos += 4;
        return true;
    }
    bool Bytes(void* out, size_t n) {
        if (n > Left()) return false;
        std::memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    // The payload of the next chunk, which must be of `type` and fit.
    bool Chunk(uint32_t type, Reader& payload) {
        uint32_t t = 0, s = 0, stamp = 0;
        // The size s counts the payload only, not the 12 header bytes just read. On failure pos
        // may already be past the header, so callers give up on this reader instead of trying
        // another type.
        if (!U32(t) || !U32(s) || !U32(stamp) || t != type || s > Left()) return false;
        payload = Reader{data + pos, s};
        pos += s;
        return true;
    }
};

// Unsupported costs only the one texture, while Damaged makes ReadTxd drop the whole file.
enum class TextureRead { Ok, Unsupported, Damaged };

// The name has one byte more than the 32 in the file, so it is terminated even when the file uses
// all of them.
struct NativeHeader {
    char name[33] = {};
    uint32_t rasterFormat = 0, d3dFormat = 0, width = 0, height = 0, depth = 0, levels = 0;
};

TextureRead ReadNativeHeader(Reader& r, NativeHeader& h, std::string& why) {
    uint32_t platform = 0, filter = 0, rasterType = 0, flags = 0;
    char mask[32];
    // This single check covers all 88 bytes of the header, which is why the results of the reads
    // below are not tested. Their order is the order of the fields in the file.
    if (r.Left() < kNativeHeaderBytes) {
        why = "texture header cut short";
        return TextureRead::Damaged;
    }
    r.U32(platform);
    r.U32(filter);
    r.Bytes(h.name, 32);
    r.Bytes(mask, 32);
    r.U32(h.rasterFormat);
    r.U32(h.d3dFormat);
    r.U16(h.width);
    r.U16(h.height);
    r.U8(h.depth);
    r.U8(h.levels);
    r.U8(rasterType);
    r.U8(flags);
    if (platform != kPlatformD3D9) {
        why = "platform " + std::to_string(platform) + " is not Direct3D 9";
        return TextureRead::Unsupported;
    }
    return TextureRead::Ok;
}

// 8888 (and 888, whose fourth byte is unused) rows from the top, blue green red alpha.
bool Decode8888(const NativeHeader& h, const uint8_t* data, size_t size, Pixels& out) {
    const size_t count = static_cast<size_t>(h.width) * h.height;
    // More bytes than needed are accepted; a 4 x 4 texture needs 64.
    if (size < count * 4) return false;
    // Either field can mark the fourth byte as unused; alpha is then set to 255 instead of taking
    // whatever the file holds there.
    const bool opaque = (h.rasterFormat & kRasterFormatMask) == kRasterFormat888 || h.d3dFormat == kD3dX8R8G8B8;
    out.width = static_cast<int>(h.width);
    out.height = static_cast<int>(h.height);
    out.rgba.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        // Swaps red and blue: file bytes 10, 20, 30, 40 become 30, 20, 10, 40, or end in 255 when
        // opaque.
        out.rgba[i * 4 + 0] = data[i * 4 + 2];
        out.rgba[i * 4 + 1] = data[i * 4 + 1];
        out.rgba[i * 4 + 2] = data[i * 4 + 0];
        out.rgba[i * 4 + 3] = opaque ? 255 : data[i * 4 + 3];
    }
    return true;
}

// Pads to at least four digits; a full 32-bit value takes eight, which still fits the buffer with
// its prefix and terminator.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

// The pixels of one texture native's struct; `why` names what stops it.
TextureRead ReadTexture(Reader r, DecodedTexture& texture, std::string& why) {
    NativeHeader h;
    if (const TextureRead header = ReadNativeHeader(r, h, why); header != TextureRead::Ok) return header;
    texture.name = h.name;  // h.name keeps a terminating zero at [32]
    // Tested before any decoding, so the pixel buffer is never sized from an out-of-range header.
    if (h.width == 0 || h.height == 0 || h.width > kMaxImageSide || h.height > kMaxImageSide) {
        why = "size " + std::to_string(h.width) + " x " + std::to_string(h.height) + " out of range";
        return TextureRead::Damaged;
    }
    const uint32_t format = h.rasterFormat & kRasterFormatMask;
    char fourcc[4];
    // U32 put the value together low byte first, so on a little-endian machine this copy gives
    // back the four characters in file order.
    std::memcpy(fourcc, &h.d3dFormat, 4);
    // Both fields must agree on an uncompressed 32-bit layout; a matching raster format with
    // another Direct3D format is reported as unsupported.
    const bool is8888 = (format == kRasterFormat8888 || format == kRasterFormat888) &&
                        (h.d3dFormat == kD3dA8R8G8B8 || h.d3dFormat == kD3dX8R8G8B8);
    const bool isDxt = std::memcmp(fourcc, "DXT", 3) == 0 && (fourcc[3] == '1' || fourcc[3] == '3' || fourcc[3] == '5');
    // The palette bits lie outside kRasterFormatMask, so they need a test of their own: a
    // palettised texture could otherwise pass as 8888.
    if ((h.rasterFormat & kRasterPaletteBits) || !(is8888 || isDxt)) {
        why = "unsupported format (raster format " + Hex(h.rasterFormat) + ", Direct3D format " +
              Hex(h.d3dFormat) + ")";
        return TextureRead::Unsupported;
    }
    uint32_t byteCount = 0;
    // The byte count belongs to the first mip level, the only one decoded. It is compared with
    // what is left in this struct, so the decoders receive a length that really is there.
    if (h.levels == 0 || !r.U32(byteCount) || byteCount > r.Left()) {
        why = "pixel data cut short";
        return TextureRead::Damaged;
    }
    const uint8_t* pixels = r.data + r.pos;
    const bool ok = is8888 ? Decode8888(h, pixels, byteCount, texture.pixels)
                           : DecodeDxt(fourcc, static_cast<int>(h.width), static_cast<int>(h.height), pixels,
                                       byteCount, texture.pixels);
    if (!ok) {
        why = "fewer pixel bytes than its size needs";
        return TextureRead::Damaged;
    }
    return TextureRead::Ok;
}

}  // namespace

TxdContents ReadTxd(const uint8_t* data, size_t size) {
    TxdContents result;
    Reader file{data, size};
    Reader dictionary{nullptr, 0}, header{nullptr, 0};
    uint32_t count = 0, device = 0;
    // The chain stops at the first failure, so each reader is used only after the chunk around it
    // was opened. The device field is read just to confirm that the header is complete.
    if (!file.Chunk(kChunkTextureDictionary, dictionary) || !dictionary.Chunk(kChunkStruct, header) ||
        !header.U16(count) || !header.U16(device)) {
        result.problems.push_back("not a texture dictionary, or its header is damaged");
        return result;
    }
    for (uint32_t i = 0; i < count; ++i) {
        Reader native{nullptr, 0}, body{nullptr, 0};
        // Taking the native chunk moves the dictionary past its entire payload, so the next
        // texture is found whatever ReadTexture does with this one. Texture chunks must follow
        // each other directly; another type in between counts as damage.
        if (!dictionary.Chunk(kChunkTextureNative, native) || !native.Chunk(kChunkStruct, body)) {
            result.textures.clear();
            result.problems.push_back("texture " + std::to_string(i + 1) + " of " + std::to_string(count) +
                                      " is cut short or has a wrong chunk size");
            return result;
        }
        DecodedTexture texture;
        std::string why;
        const TextureRead read = ReadTexture(body, texture, why);
        if (read == TextureRead::Ok) {
            result.textures.push_back(std::move(texture));
            continue;
        }
        // Reached by unsupported and damaged textures alike; after an unsupported one the loop
        // goes on, so the textures around it are kept.
        result.problems.push_back("texture \"" + texture.name + "\": " + why);
        if (read == TextureRead::Damaged) {  // one damaged texture makes the whole file suspect
            result.textures.clear();
            return result;
        }
    }
    return result;
}

}  // namespace hostsim

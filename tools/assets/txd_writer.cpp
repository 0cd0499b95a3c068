// Writing texture dictionaries in the host's own format, the way the usual
// dictionary editors write them.
#include <cstring>

#include "assets.h"

namespace assets {

namespace {

// A dictionary is built from the inside out as nested chunks, because each chunk's header states
// the size of its payload. WriteTxd puts a struct with the texture count first, then one
// TextureNative per texture, then an empty extension, and wraps them all in the outer chunk.
// Everything is assembled in memory and returned by value.
constexpr uint32_t kLibraryStamp = 0x1803FFFF;  // 3.6.0.3, build 0xFFFF
constexpr uint32_t kChunkStruct = 0x01;
constexpr uint32_t kChunkExtension = 0x03;
constexpr uint32_t kChunkTextureNative = 0x15;
constexpr uint32_t kChunkTextureDictionary = 0x16;
constexpr uint16_t kDeviceD3D9 = 2;
constexpr uint32_t kPlatformD3D9 = 9;
constexpr uint32_t kFilterLinear = 2;
constexpr uint32_t kAddressWrap = 1;
constexpr uint32_t kRasterFormat8888 = 0x0500;
constexpr uint32_t kD3dA8R8G8B8 = 21;
constexpr uint8_t kRasterTypeTexture = 4;
constexpr uint8_t kFlagHasAlpha = 1;
constexpr size_t kNameBytes = 32;

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// The field has a fixed width: longer names are cut to 31 characters, and the zeroed array
// supplies the terminator and the padding.
void PutName(Bytes& out, const std::string& name) {
    char field[kNameBytes] = {};
    std::strncpy(field, name.c_str(), kNameBytes - 1);
    out.insert(out.end(), field, field + kNameBytes);
}

// A chunk: header, then the payload (children included).
Bytes Chunk(uint32_t type, const Bytes& payload) {
    Bytes out;
    Put32(out, type);
    // The size leaves out the 12-byte header itself, so an empty extension says 0 yet takes 12
    // bytes.
    Put32(out, static_cast<uint32_t>(payload.size()));
    Put32(out, kLibraryStamp);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes TextureNative(const Texture& t) {
    Bytes s;
    Put32(s, kPlatformD3D9);
    // Shifts bind tighter than the bitwise or: 2 | 1 << 8 | 1 << 12 gives 0x1102, linear filtering
    // with wrapping in both directions.
    Put32(s, kFilterLinear | kAddressWrap << 8 | kAddressWrap << 12);
    PutName(s, t.name);
    PutName(s, "");
    Put32(s, kRasterFormat8888);
    // Both format fields must agree with the byte order of the pixel loop below.
    Put32(s, kD3dA8R8G8B8);
    // Only the low 16 bits are stored, so a side may be at most 65535.
    Put16(s, static_cast<uint32_t>(t.width));
    Put16(s, static_cast<uint32_t>(t.height));
    s.push_back(32);  // depth
    s.push_back(1);   // one level
    s.push_back(kRasterTypeTexture);
    // Set for every texture, even one whose pixels are all opaque.
    s.push_back(kFlagHasAlpha);
    Put32(s, static_cast<uint32_t>(t.rgba.size()));
    for (size_t i = 0; i + 3 < t.rgba.size(); i += 4) {  // stored blue, green, red, alpha
        s.push_back(t.rgba[i + 2]);
        s.push_back(t.rgba[i + 1]);
        s.push_back(t.rgba[i + 0]);
        s.push_back(t.rgba[i + 3]);
    }
    return Chunk(kChunkTextureNative, Concat({Chunk(kChunkStruct, s), Chunk(kChunkExtension, {})}));
}

}  // namespace

std::vector<uint8_t> WriteTxd(const std::vector<Texture>& textures) {
    Bytes header;
    // The count must match the number of textures appended below; with none, the result is a
    // 40-byte dictionary of 12 + 16 + 12 bytes.
    Put16(header, static_cast<uint32_t>(textures.size()));
    Put16(header, kDeviceD3D9);
    Bytes payload = Chunk(kChunkStruct, header);
    for (const Texture& t : textures) {
        const Bytes native = TextureNative(t);
        payload.insert(payload.end(), native.begin(), native.end());
    }
    const Bytes extension = Chunk(kChunkExtension, {});
    payload.insert(payload.end(), extension.begin(), extension.end());
    return Chunk(kChunkTextureDictionary, payload);
}

}  // namespace assets

// Texture dictionaries by slot and name, textures, images and rasters, and the
// host's own standard font. Host objects live in the low arena, so that their
// addresses fit the 32-bit fields of host records (a DrawCommand's texture);
// their pixels live beside them, looked up by object.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hostsim/internal.h"
#include "hostsim/texture_files.h"
#include "os/portable/paths.h"

// Keeps the simulated host's textures in three linked layers: slots lead to dictionaries,
// dictionaries to textures, and textures to rasters. The records come from the arena, while the
// pixels sit in gPixels under the address of their raster or image. Loading decodes a file and
// builds these records; a renderer later gets at the pixels through ViewTexture. Every change of
// pixels after creation takes a new serial, which is how a cache notices it. ResetTextures must
// run to start afresh, and it also loads the standard font.
struct HostRaster {
    int32_t width, height, depth, format;
};

// The raster is only referenced, so several textures may share one and see the same pixels.
struct HostTexture {
    char name[32];
    HostRaster* raster;
};

// Only the first textureCount entries of the list are valid.
struct HostTxd {
    int32_t textureCount;
    HostTexture** textures;
};

struct HostImage {
    int32_t width, height, depth;
};

namespace hostsim {

namespace {

constexpr int kRasterTypeTexture = 4;
constexpr int32_t kRasterFormat8888 = 0x0500;
// Where the host keeps its standard font, under its asset directory.
constexpr const char* kStandardFontTxd = "MODELS/fonts.txd";
constexpr const char* kStandardFontWidths = "DATA/FONTS/font_widths.bin";
constexpr size_t kFontWidthBytes = kFontWidthCount;
// 256 MiB; a larger file is refused before memory is set aside for it.
constexpr size_t kMaxFileBytes = size_t{256} << 20;

// A slot's number is its position in gSlots. Slots are only appended until the next reset, so
// numbers already handed out stay valid.
struct TxdSlot {
    std::string name;
    HostTxd* txd = nullptr;
    int refs = 0;
};

struct PixelStore {
    std::vector<uint8_t> rgba;
    uint64_t serial = 0;  // changes whenever the pixels do
};

std::vector<TxdSlot> gSlots;
// Pixels of rasters and images, by object.
std::unordered_map<const void*, PixelStore> gPixels;
// The textures made since the last reset. ViewTexture looks an address up here before it reads
// anything through it.
std::unordered_set<const HostTexture*> gTextures;
// Never reset, so that a renderer's cache tells a new texture at a reused
// address from the old one.
uint64_t gSerial = 0;

void Complain(const std::string& what) { std::fprintf(stderr, "hostsim: %s\n", what.c_str()); }

// Learns the length by seeking to the end; a failed seek or tell gives -1 and counts as
// unreadable. A short read fails too, while an empty file succeeds with no bytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0 || static_cast<uint64_t>(length) > kMaxFileBytes) return false;
    in.seekg(0);
    bytes.resize(static_cast<size_t>(length));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), length)) || length == 0;
}

HostRaster* NewRaster(int width, int height, int depth, int format) {
    auto* raster = static_cast<HostRaster*>(ArenaAlloc(sizeof(HostRaster)));
    if (raster == nullptr) return nullptr;
    *raster = {width, height, depth, format};
    PixelStore& store = gPixels[raster];
    // Starts as transparent black, always with 4 bytes a pixel whatever the depth says: 64 x 32
    // takes 8192 bytes. Widening the first factor makes the whole product size_t.
    store.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    store.serial = ++gSerial;
    return raster;
}

HostTexture* NewTexture(const char* name, HostRaster* raster) {
    auto* texture = static_cast<HostTexture*>(ArenaAlloc(sizeof(HostTexture)));
    if (texture == nullptr) return nullptr;
    // Keeps at most 31 characters of the name. The last byte is not written here, so the
    // terminating zero of a longer name relies on the arena handing out zeroed memory, as does
    // textureCount in NewTxd.
    std::strncpy(texture->name, name, sizeof texture->name - 1);
    texture->raster = raster;
    gTextures.insert(texture);
    return texture;
}

// A dictionary holding the decoded textures; those the arena cannot hold are left out.
HostTxd* NewTxd(std::vector<DecodedTexture>& decoded) {
    auto* txd = static_cast<HostTxd*>(ArenaAlloc(sizeof(HostTxd)));
    if (txd == nullptr) return nullptr;
    // One entry more than needed, so an empty dictionary still asks for a block of non-zero size.
    txd->textures = static_cast<HostTexture**>(ArenaAlloc(sizeof(HostTexture*) * (decoded.size() + 1)));
    if (txd->textures == nullptr) return txd;
    for (DecodedTexture& d : decoded) {
        HostRaster* raster = NewRaster(d.pixels.width, d.pixels.height, 32, kRasterFormat8888);
        HostTexture* texture = raster ? NewTexture(d.name.c_str(), raster) : nullptr;
        if (texture == nullptr) {
            Complain("out of host memory for texture \"" + d.name + "\"");
            break;
        }
        // Replaces the zeros from NewRaster by moving the decoded pixels in. The raster's serial
        // can stay, because nobody else has seen this raster yet.
        gPixels[raster].rgba = std::move(d.pixels.rgba);
        txd->textures[txd->textureCount++] = texture;
    }
    return txd;
}

// The host's standard font: the "fonts" dictionary and the width table.
void LoadStandardFont(const std::string& directory) {
    if (directory.empty()) return;
    std::vector<uint8_t> widths;
    // The table is copied only when the file has exactly the expected size; otherwise the widths
    // stay as they were.
    if (ReadWholeFile(directory + "/" + kStandardFontWidths, widths) && widths.size() == kFontWidthBytes)
        std::memcpy(Image().fontWidths, widths.data(), kFontWidthBytes);
    // Called right after gSlots was cleared, so the font takes slot 0.
    const int slot = TxdAddSlot("fonts");
    TxdLoad(slot, (directory + "/" + kStandardFontTxd).c_str());
    TxdAddRef(slot);
}

}  // namespace

// Forgets the slots, pixels and textures before loading the font. Texture pointers from before the
// reset are then unknown, and ViewTexture answers them with an empty view unless their address has
// been used again.
void ResetTextures(const std::string& hostAssetDirectory) {
    gSlots.clear();
    gPixels.clear();
    gTextures.clear();
    LoadStandardFont(hostAssetDirectory);
}

int TxdSlotCount() { return static_cast<int>(gSlots.size()); }

// Ignores case and returns the first match, so of two slots with the same name the older one wins.
// -1 means not found, and the other slot functions accept it without effect.
int TxdFindSlot(const char* name) {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < gSlots.size(); ++i)
        if (strcasecmp(gSlots[i].name.c_str(), name) == 0) return static_cast<int>(i);
    return -1;
}

// Does not look for an existing slot of that name; callers wanting one slot per name ask
// TxdFindSlot first. The dictionary stays null until TxdLoad.
int TxdAddSlot(const char* name) {
    gSlots.push_back({name ? name : "", nullptr, 0});
    return static_cast<int>(gSlots.size()) - 1;
}

void TxdLoad(int slot, const char* path) {
    if (slot < 0 || slot >= TxdSlotCount()) return;
    const std::string local = os::portable::MapToLocal(path);
    std::vector<uint8_t> bytes;
    std::vector<DecodedTexture> none;
    if (!ReadWholeFile(local, bytes)) {
        Complain("cannot read texture dictionary " + local);
        // An unreadable file still gives the slot an empty dictionary, so TextureFind simply finds
        // nothing in it.
        gSlots[slot].txd = NewTxd(none);
        return;
    }
    TxdContents contents = ReadTxd(bytes.data(), bytes.size());
    for (const std::string& problem : contents.problems) Complain(local + ": " + problem);
    gSlots[slot].txd = NewTxd(contents.textures);
}

void TxdAddRef(int slot) {
    if (slot >= 0 && slot < TxdSlotCount()) ++gSlots[slot].refs;
}

HostTxd* TxdGet(int slot) {
    if (slot < 0 || slot >= TxdSlotCount()) return nullptr;
    return gSlots[slot].txd;
}

// A null dictionary is accepted, so the result of TxdGet can be passed on unchecked. Names are
// compared without case.
HostTexture* TextureFind(HostTxd* txd, const char* name) {
    if (txd == nullptr || name == nullptr) return nullptr;
    for (int i = 0; i < txd->textureCount; ++i)
        if (strcasecmp(txd->textures[i]->name, name) == 0) return txd->textures[i];
    return nullptr;
}

TextureView ViewTexture(const HostTexture* texture) {
    // The order of the tests matters: the raster field is read only after the address is known to
    // be a live texture.
    if (texture == nullptr || gTextures.count(texture) == 0 || texture->raster == nullptr) return {};
    const auto found = gPixels.find(texture->raster);
    if (found == gPixels.end()) return {};
    return {texture->raster->width, texture->raster->height, found->second.rgba.data(), found->second.serial,
            texture->name};
}

// ---------------------------------------------------------------------------
// Images and rasters
// ---------------------------------------------------------------------------

HostImage* BmpImageRead(const void* source) {
    if (source == nullptr) return nullptr;
    Pixels pixels;
    std::string error, where;
    std::vector<uint8_t> bytes;
    bool ok = false;
    // The stream type decides what source points to: a record with data and length, or a path as
    // text.
    if (Code().imageStreamType == kImageSourceMemory) {
        const auto* record = static_cast<const HostImageMemorySource*>(source);
        where = "image in memory";
        ok = ReadBmp(static_cast<const uint8_t*>(record->data), record->length, pixels, error);
    } else {
        where = os::portable::MapToLocal(static_cast<const char*>(source));
        if (!ReadWholeFile(where, bytes)) error = "cannot read the file";
        else ok = ReadBmp(bytes.data(), bytes.size(), pixels, error);
    }
    if (!ok) {
        Complain(where + ": " + error);
        return nullptr;
    }
    auto* image = static_cast<HostImage*>(ArenaAlloc(sizeof(HostImage)));
    if (image == nullptr) return nullptr;
    *image = {pixels.width, pixels.height, 32};
    PixelStore& store = gPixels[image];
    store.rgba = std::move(pixels.rgba);
    store.serial = ++gSerial;
    return image;
}

void ImageFindRasterFormat(HostImage* image, int rasterType, int* width, int* height, int* depth, int* format) {
    // Anything unknown reports zeros for all four values, and RasterCreate refuses a 0 x 0 size,
    // so the failure carries through the usual sequence of calls.
    const bool known = image != nullptr && gPixels.count(image) != 0 && rasterType == kRasterTypeTexture;
    *width = known ? image->width : 0;
    *height = known ? image->height : 0;
    *depth = known ? 32 : 0;
    *format = known ? kRasterFormat8888 : 0;
}

HostRaster* RasterCreate(int width, int height, int depth, int format) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        Complain("no raster of " + std::to_string(width) + " x " + std::to_string(height));
        return nullptr;
    }
    return NewRaster(width, height, depth, format);
}

void RasterSetFromImage(HostRaster* raster, HostImage* image) {
    const auto to = gPixels.find(raster), from = gPixels.find(image);
    if (raster == nullptr || image == nullptr || to == gPixels.end() || from == gPixels.end()) return;
    if (raster->width != image->width || raster->height != image->height) {
        Complain("raster and image differ in size");
        return;
    }
    // Copied rather than moved, so the image keeps its pixels and can fill another raster until
    // ImageDestroy.
    to->second.rgba = from->second.rgba;
    // The new number makes a renderer upload the texture again although its address is the same.
    to->second.serial = ++gSerial;
}

void ImageDestroy(HostImage* image) {
    // Erasing finds nothing for an unknown or already destroyed image, so a second call returns
    // before touching the record.
    if (image == nullptr || gPixels.erase(image) == 0) return;
    image->width = image->height = 0;
}

// Gives the raster a nameless texture without copying pixels; a later RasterSetFromImage on the
// raster shows through it.
HostTexture* TextureCreate(HostRaster* raster) {
    if (raster == nullptr || gPixels.count(raster) == 0) return nullptr;
    return NewTexture("", raster);
}

}  // namespace hostsim

// Texture dictionaries by slot and name, textures, images and rasters.
// Dictionaries are created empty here; reading dictionary files and images
// into them is the job of the texture loader.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostsim/internal.h"

struct HostTexture {
    char name[32];
    HostRaster* raster;
};

struct HostRaster {
    int32_t width, height, depth, format;
};

struct HostTxd {
    int32_t textureCount;
    HostTexture* textures[64];
};

namespace hostsim {

namespace {

struct TxdSlot {
    std::string name;
    HostTxd* txd = nullptr;
    int refs = 0;
};
std::vector<TxdSlot> gSlots;

}  // namespace

void ResetTextures() { gSlots.clear(); }

int TxdSlotCount() { return static_cast<int>(gSlots.size()); }

int TxdFindSlot(const char* name) {
    for (size_t i = 0; i < gSlots.size(); ++i)
        if (strcasecmp(gSlots[i].name.c_str(), name) == 0) return static_cast<int>(i);
    return -1;
}

int TxdAddSlot(const char* name) {
    gSlots.push_back({name, nullptr, 0});
    return static_cast<int>(gSlots.size()) - 1;
}

void TxdLoad(int slot, const char* /*path*/) {
    if (slot < 0 || slot >= TxdSlotCount()) return;
    if (gSlots[slot].txd == nullptr) gSlots[slot].txd = static_cast<HostTxd*>(ArenaAlloc(sizeof(HostTxd)));
}

void TxdAddRef(int slot) {
    if (slot >= 0 && slot < TxdSlotCount()) ++gSlots[slot].refs;
}

HostTxd* TxdGet(int slot) {
    if (slot < 0 || slot >= TxdSlotCount()) return nullptr;
    return gSlots[slot].txd;
}

HostTexture* TextureFind(HostTxd* txd, const char* name) {
    if (txd == nullptr || name == nullptr) return nullptr;
    for (int i = 0; i < txd->textureCount; ++i)
        if (strcasecmp(txd->textures[i]->name, name) == 0) return txd->textures[i];
    return nullptr;
}

// ---------------------------------------------------------------------------
// Images and rasters
// ---------------------------------------------------------------------------

HostImage* BmpImageRead(const void* /*source*/) { return nullptr; }

void ImageFindRasterFormat(HostImage* /*image*/, int /*rasterType*/, int* width, int* height, int* depth,
                           int* format) {
    *width = *height = *depth = *format = 0;
}

HostRaster* RasterCreate(int width, int height, int depth, int format) {
    auto* raster = static_cast<HostRaster*>(ArenaAlloc(sizeof(HostRaster)));
    if (raster != nullptr) *raster = {width, height, depth, format};
    return raster;
}

void RasterSetFromImage(HostRaster* /*raster*/, HostImage* /*image*/) {}
void ImageDestroy(HostImage* /*image*/) {}

HostTexture* TextureCreate(HostRaster* raster) {
    auto* texture = static_cast<HostTexture*>(ArenaAlloc(sizeof(HostTexture)));
    if (texture != nullptr) texture->raster = raster;
    return texture;
}

}  // namespace hostsim

// The logo: the embedded BMP made into a host texture through the host's own
// image reader, switched to read from memory for the while.
#include "common/host_table.h"
#include "core/host_code.h"
#include "panels/panels.h"

namespace {

// The host reads no further than the image's own size says.
constexpr uintptr_t kImageSourceLength = 0x200000;
constexpr int kRasterTypeTexture = 4;

void SetImageSource(uint8_t source) { WriteHostCode(HostAddr::Of(Host().HostImageStreamTypeByte), source, 1); }

}  // namespace

HostTexture* CreateLogoTexture(const unsigned char* image) {
    const HostTable& host = Host();
    SetImageSource(kImageSourceMemory);
    const HostImageMemorySource source{image, kImageSourceLength};
    HostImage* bmp = host.HostBmpImageRead(&source);
    int width = 0, height = 0, depth = 0, format = 0;
    host.HostImageFindRasterFormat(bmp, kRasterTypeTexture, &width, &height, &depth, &format);
    HostRaster* raster = host.HostRasterCreate(width, height, depth, format);
    host.HostRasterSetFromImage(raster, bmp);
    host.HostImageDestroy(bmp);
    SetImageSource(kImageSourceFile);
    return host.HostTextureCreate(raster);
}

// Which pages of the host image hold data and which hold code, worked out from
// the fixed addresses: every location the host table names, with its size.
#include <cstdio>
#include <cstdlib>
#include <map>

#include "common/host_addresses.h"
#include "hostsim/internal.h"

namespace hostsim {

namespace {

constexpr uint32_t kPage = 4096;

struct Location {
    uint32_t address;
    uint32_t size;
};

// The data locations, each with the bytes it spans.
std::vector<Location> DataLocations() {
    const HostAddresses& a = kHostAddresses;
    return {
        {a.HostTimeMs, sizeof(uint32_t)},
        {a.DrawQueue, sizeof(DrawQueueRoot)},
        {a.HostScreenWidth, sizeof(int32_t)},
        {a.HostScreenHeight, sizeof(int32_t)},
        {a.MouseState, sizeof(CMouseState)},
        {a.PrevMouseState, sizeof(CMouseState)},
        {a.MouseSensitivity, sizeof(float)},
        {a.HostFontWidths, kFontWidthCount},
        {a.HostCamera, sizeof(CameraObject)},
        {a.HostCameraMatrix, sizeof(Matrix)},
        {a.HostCameraFovStartTime, sizeof(float)},
        {a.HostCameraFovEndTime, sizeof(float)},
        {a.HostCameraFovFrom, sizeof(float)},
        {a.HostCameraFovTo, sizeof(float)},
        {a.HostCameraFovOverride, sizeof(uint32_t)},
        {a.HostJiggleObject, sizeof(JiggleObject)},
        {a.HostJiggleMatrix, sizeof(Matrix)},
        {a.HostCharacterPool, sizeof(HostAddr)},
        {a.HostPlayerCharacter, sizeof(HostAddr)},
    };
}

// The code locations: the two patched sites and one byte at each operation.
std::vector<Location> CodeLocations() {
    const HostAddresses& a = kHostAddresses;
    std::vector<Location> code = {{a.HostCameraPatchSite, 2}, {a.HostImageStreamTypeByte, 1}};
    for (uint32_t op : HostOperationAddresses()) code.push_back({op, 1});
    return code;
}

// Marks every page a location touches with its protection. A page wanted as
// both data and code would be writable code: the addresses never ask for it.
void MarkPages(std::map<uint32_t, int>& pages, const std::vector<Location>& locations, int prot) {
    for (const Location& l : locations) {
        for (uint32_t page = l.address / kPage * kPage; page < l.address + l.size; page += kPage) {
            auto [it, added] = pages.emplace(page, prot);
            if (!added && it->second != prot) {
                std::fprintf(stderr, "hostsim: host page 0x%08X holds both data and code\n", page);
                std::abort();
            }
        }
    }
}

}  // namespace

std::vector<uint32_t> HostOperationAddresses() {
    const HostAddresses& a = kHostAddresses;
    return {
        a.HostCameraSetParameter, a.HostJiggleUpdate, a.HostMatrixSetRotation, a.HostMatrixSetRotationFromQuat,
        a.HostQuatSlerp, a.HostMatrixTransformPoints, a.HostAngleFromXY, a.HostVectorSubtract,
        a.HostMatrixInvert, a.HostMatrixTransformVector, a.HostIsCharacterValid, a.HostTxdFindSlot,
        a.HostTxdAddSlot, a.HostTxdLoad, a.HostTxdAddRef, a.HostTxdGet, a.HostTextureFind,
        a.HostBmpImageRead, a.HostImageFindRasterFormat, a.HostRasterCreate, a.HostRasterSetFromImage,
        a.HostImageDestroy, a.HostTextureCreate,
    };
}

std::vector<HostRegion> FixedImageLayout() {
    std::map<uint32_t, int> pages;
    MarkPages(pages, DataLocations(), kDataProt);
    MarkPages(pages, CodeLocations(), kCodeProt);
    // Neighbouring pages of one kind make one region.
    std::vector<HostRegion> regions;
    for (const auto& [page, prot] : pages) {
        if (!regions.empty() && regions.back().end == page && regions.back().prot == prot) {
            regions.back().end += kPage;
        } else {
            regions.push_back({page, page + kPage, prot, prot == kCodeProt ? "host code" : "host data"});
        }
    }
    return regions;
}

}  // namespace hostsim

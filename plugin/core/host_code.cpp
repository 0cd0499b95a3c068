#include "core/host_code.h"

#include <cstring>

#include "common/host_table.h"
#include "os/win32.h"

void WriteHostCode(HostAddr address, uint32_t value, int size) {
    if (size <= 0) return;
    auto* target = address.As<uint8_t>();
    uint32_t oldProtection = 0;
    // Memory that is still protected is never written.
    if (!os::VirtualProtect(target, static_cast<size_t>(size), os::kPageExecuteReadWrite, &oldProtection)) return;
    switch (size) {
        case 1: *target = static_cast<uint8_t>(value); break;
        case 2: {
            const uint16_t low = static_cast<uint16_t>(value);
            std::memcpy(target, &low, 2);
            break;
        }
        case 4: std::memcpy(target, &value, 4); break;
        default: std::memset(target, static_cast<uint8_t>(value), static_cast<size_t>(size)); break;
    }
    uint32_t ignored = 0;
    os::VirtualProtect(target, static_cast<size_t>(size), oldProtection, &ignored);
}

namespace {

// Every free-camera frame applies the patch again; a byte that already holds
// its value is left alone, which spares the two protection changes (system
// calls) each write costs.
void WriteCameraSite(const uint8_t (&bytes)[2]) {
    const uint8_t* current = Host().HostCameraPatchSite;
    const HostAddr site = HostAddr::Of(current);
    if (current[0] != bytes[0]) WriteHostCode(site, bytes[0], 1);
    if (current[1] != bytes[1]) WriteHostCode(HostAddr{site.value + 1}, bytes[1], 1);
}

}  // namespace

void StoreFovOverride() {
    // The host's location is not 4-byte aligned: store it byte-wise.
    const uint32_t one = 1;
    std::memcpy(Host().HostCameraFovOverride, &one, sizeof one);
}

void ApplyCameraPatch() { WriteCameraSite(kCameraSitePatchBytes); }
void ReleaseCameraPatch() { WriteCameraSite(kCameraSiteHostBytes); }

void ResetFieldOfView() {
    const HostTable& host = Host();
    StoreFovOverride();
    *host.HostCameraFovTo = 70.0f;
    *host.HostCameraFovFrom = 70.0f;
}

void TakeOverCamera() {
    const HostTable& host = Host();
    host.HostCameraSetParameter(host.HostCamera, 0.03f);
    ApplyCameraPatch();
}

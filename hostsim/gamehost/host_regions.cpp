#include "hostsim/gamehost/host_regions.h"

#include "hostsim/internal.h"

namespace gamehost {

std::vector<GuestRegion> HostRegionsForGuest() {
    const auto at = [](const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); };
    const uint32_t arena = at(&hostsim::Image());
    const uint32_t code = at(&hostsim::Code());
    return {{arena, arena + (64u << 20), true, false}, {code, code + 4096, false, true}};
}

}  // namespace gamehost

#include "hostsim/gamehost/host_regions.h"

#include "hostsim/hostsim.h"

namespace gamehost {

// Host regions' protection bits: read 1, write 2, execute 4.
constexpr int kWrite = 2, kExecute = 4;

std::vector<GuestRegion> HostRegionsForGuest() {
    std::vector<GuestRegion> regions;
    for (const hostsim::HostRegion& r : hostsim::HostMemoryRegions())
        regions.push_back({r.begin, r.end, (r.prot & kWrite) != 0, (r.prot & kExecute) != 0});
    return regions;
}

}  // namespace gamehost

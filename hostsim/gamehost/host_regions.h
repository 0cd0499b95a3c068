// The simulated host's memory, as the emulated CPU must see it.
#pragma once

#include <cstdint>
#include <vector>

namespace gamehost {

struct GuestRegion {
    uint32_t begin;  // page-aligned
    uint32_t end;    // one past the last byte, page-aligned
    bool writable;
    bool executable;
};

std::vector<GuestRegion> HostRegionsForGuest();

}  // namespace gamehost

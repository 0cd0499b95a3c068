// The simulated host in a process where something already holds the low
// region its image needs. Apart from the other tests: a program that links the
// toolkit maps the host image while loading, before any test could get there.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>

#include "hostsim/hostsim.h"

namespace {

// The host says which addresses it needs instead of placing its data elsewhere.
TEST(HostImageMapping, NamesTheRangeWhenItIsTaken) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            void* squatter = reinterpret_cast<void*>(uintptr_t{0x500000});
            mmap(squatter, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
            hostsim::NewHost();
        },
        "cannot map the host image at 0x00408000-0x00C72000");
}

}  // namespace

// The simulated host's image at the game's fixed addresses: the table points
// there, the pages have the game's protections, and a fresh host puts its
// code back.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>

#include "common/host_addresses.h"
#include "hostsim/hostsim.h"
#include "os/win32.h"

namespace {

constexpr uint32_t kPageReadWrite = 0x04;
constexpr uint32_t kPageExecuteRead = 0x20;

struct DataEntry {
    const char* name;
    const void* pointer;  // as the table publishes it
    uint32_t address;     // where the game has it
    uint32_t size;
};

std::vector<DataEntry> DataEntries() {
    const HostTable& t = *HostSimTable();
    const HostAddresses& a = kHostAddresses;
#define PX_ENTRY(name, size) DataEntry{#name, t.name, a.name, size}
    return {
        PX_ENTRY(HostTimeMs, 4),
        PX_ENTRY(DrawQueue, 12),
        PX_ENTRY(HostScreenWidth, 4),
        PX_ENTRY(HostScreenHeight, 4),
        PX_ENTRY(MouseState, 20),
        PX_ENTRY(PrevMouseState, 20),
        PX_ENTRY(MouseSensitivity, 4),
        PX_ENTRY(HostFontWidths, 210),
        PX_ENTRY(HostCamera, 4),
        PX_ENTRY(HostCameraMatrix, 64),
        PX_ENTRY(HostCameraFovStartTime, 4),
        PX_ENTRY(HostCameraFovEndTime, 4),
        PX_ENTRY(HostCameraFovFrom, 4),
        PX_ENTRY(HostCameraFovTo, 4),
        PX_ENTRY(HostCameraFovOverride, 4),
        PX_ENTRY(HostJiggleObject, 4),
        PX_ENTRY(HostJiggleMatrix, 64),
        PX_ENTRY(HostCharacterPool, 4),
        PX_ENTRY(HostPlayerCharacter, 4),
        PX_ENTRY(HostCameraPatchSite, 2),
        PX_ENTRY(HostImageStreamTypeByte, 1),
    };
#undef PX_ENTRY
}

// The region holding [address, address + size), or null when none holds all of it.
const hostsim::HostRegion* RegionOf(const std::vector<hostsim::HostRegion>& regions, uint32_t address,
                                    uint32_t size) {
    for (const hostsim::HostRegion& r : regions) {
        if (r.begin <= address && address + size <= r.end) return &r;
    }
    return nullptr;
}

// The protection Windows would report for the page holding `p`.
uint32_t ProtectionAt(void* p) {
    uint32_t old = 0, ignored = 0;
    if (!os::VirtualProtect(p, 1, os::kPageExecuteReadWrite, &old)) return 0;
    os::VirtualProtect(p, 1, old, &ignored);
    return old;
}

uint8_t* CodeByte(uint32_t address) { return reinterpret_cast<uint8_t*>(uintptr_t{address}); }

class HostImage : public ::testing::Test {
protected:
    void SetUp() override { hostsim::NewHost(); }
};

TEST_F(HostImage, TablePointsAtTheFixedAddressesInPagesOfTheirKind) {
    const std::vector<hostsim::HostRegion> regions = hostsim::HostMemoryRegions();
    for (const DataEntry& e : DataEntries()) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(e.pointer), e.address) << e.name;
        const hostsim::HostRegion* r = RegionOf(regions, e.address, e.size);
        ASSERT_NE(r, nullptr) << e.name;
        const bool code = e.address == kHostAddresses.HostCameraPatchSite ||
                          e.address == kHostAddresses.HostImageStreamTypeByte;
        EXPECT_EQ(r->prot, code ? PROT_READ | PROT_EXEC : PROT_READ | PROT_WRITE) << e.name;
        EXPECT_EQ(ProtectionAt(const_cast<void*>(e.pointer)), code ? kPageExecuteRead : kPageReadWrite) << e.name;
    }
    // Each operation's address is readable code holding a return.
    for (uint32_t op : hostsim::HostOperationAddresses()) {
        const hostsim::HostRegion* r = RegionOf(regions, op, 1);
        ASSERT_NE(r, nullptr) << std::hex << op;
        EXPECT_EQ(r->prot, PROT_READ | PROT_EXEC) << std::hex << op;
        EXPECT_EQ(*CodeByte(op), 0xC3) << std::hex << op;
    }
    // Around them, code traps.
    EXPECT_EQ(*CodeByte(kHostAddresses.HostMatrixSetRotation + 1), 0xCC);
    EXPECT_EQ(*CodeByte(kHostAddresses.HostCameraPatchSite - 1), 0xCC);
}

TEST_F(HostImage, RegionsArePagesInAddressOrderAndHoldTheArena) {
    const std::vector<hostsim::HostRegion> regions = hostsim::HostMemoryRegions();
    ASSERT_FALSE(regions.empty());
    for (size_t i = 0; i < regions.size(); ++i) {
        EXPECT_EQ(regions[i].begin % 4096, 0u);
        EXPECT_EQ(regions[i].end % 4096, 0u);
        EXPECT_LT(regions[i].begin, regions[i].end);
        if (i > 0) {
            EXPECT_LE(regions[i - 1].end, regions[i].begin);
        }
    }
    // The image lies between the lowest operation's page and the end of the
    // font width table.
    EXPECT_EQ(regions.front().begin, 0x408000u);
    EXPECT_EQ(regions[regions.size() - 2].end, 0xC72000u);
    // Objects the host hands out come from the arena, and the table's records
    // point there.
    const uint32_t commands = hostsim::Table().DrawQueue->commands.value;
    const hostsim::HostRegion* arena = RegionOf(regions, commands, 1000 * sizeof(DrawCommand));
    ASSERT_NE(arena, nullptr);
    EXPECT_STREQ(arena->name, "host arena");
    EXPECT_EQ(arena->prot, PROT_READ | PROT_WRITE);
    EXPECT_NE(RegionOf(regions, hostsim::Table().HostCharacterPool->value, 12), nullptr);
}

TEST_F(HostImage, CodeIsReadOnlyUntilVirtualProtect) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    uint8_t* site = hostsim::Table().HostCameraPatchSite;
    EXPECT_DEATH(site[0] = 0xEB, "");
    uint32_t old = 0, ignored = 0;
    ASSERT_TRUE(os::VirtualProtect(site, 2, os::kPageExecuteReadWrite, &old));
    EXPECT_EQ(old, kPageExecuteRead);
    site[0] = 0xEB;
    site[1] = 0x6D;
    EXPECT_TRUE(hostsim::CameraPatched());
    os::VirtualProtect(site, 2, old, &ignored);
    EXPECT_DEATH(site[0] = 0x89, "");
}

TEST_F(HostImage, FreshHostPutsBackCodeDataAndProtection) {
    uint8_t* site = hostsim::Table().HostCameraPatchSite;
    uint8_t* type = hostsim::Table().HostImageStreamTypeByte;
    const uint32_t op = kHostAddresses.HostBmpImageRead;  // on the type byte's page
    uint32_t old = 0;
    // Leave both code pages writable and changed, as a careless writer would.
    ASSERT_TRUE(os::VirtualProtect(site, 2, os::kPageExecuteReadWrite, &old));
    ASSERT_TRUE(os::VirtualProtect(type, 1, os::kPageExecuteReadWrite, &old));
    site[0] = 0xEB;
    site[1] = 0x6D;
    *type = 3;
    *CodeByte(op) = 0x90;
    *hostsim::Table().HostTimeMs = 1234;
    hostsim::Table().HostCameraMatrix->At(3, 0) = 5.0f;
    const uint32_t stale = 0xFFFFFFFF;
    std::memcpy(hostsim::Table().HostCameraFovOverride, &stale, 4);

    hostsim::HostConfig config;
    config.startTimeMs = 7;
    hostsim::NewHost(config);
    EXPECT_EQ(site[0], 0x89);
    EXPECT_EQ(site[1], 0x8E);
    EXPECT_EQ(*type, 2);
    EXPECT_EQ(*CodeByte(op), 0xC3);
    EXPECT_EQ(ProtectionAt(site), kPageExecuteRead);
    EXPECT_EQ(ProtectionAt(type), kPageExecuteRead);
    EXPECT_EQ(*hostsim::Table().HostTimeMs, 7u);
    uint32_t fovOverride = 1;
    std::memcpy(&fovOverride, hostsim::Table().HostCameraFovOverride, 4);
    EXPECT_EQ(fovOverride, 0u);
    EXPECT_EQ(hostsim::Table().HostCameraMatrix->At(3, 0), 0.0f);
    // The writer the plug-in uses reaches the bytes again.
    hostsim::SetImageSourceByte(3);
    EXPECT_EQ(*type, 3);
    EXPECT_EQ(ProtectionAt(type), kPageExecuteRead);
}

}  // namespace

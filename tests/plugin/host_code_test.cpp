// Writing host code through page protection.
#include <sys/mman.h>

#include <vector>

#include "core/host_code.h"
#include "os/win32.h"
#include "host_word.h"
#include "plugin_fixture.h"

namespace {

// Runs the host code writer against a page the test owns, then the camera patch and the field of
// view reset against the simulated host. Every test gets a fresh zeroed page, made read-only after
// mapping, so a write succeeds only if the writer lifts the protection first.
class HostCodeTest : public PluginTest {
protected:
    // A read-only page, like code.
    void SetUp() override {
        PluginTest::SetUp();
        // MAP_32BIT keeps the page in the low 2 GB, so its address fits in 32 bits.
        page_ = static_cast<uint8_t*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0));
        ASSERT_NE(page_, MAP_FAILED);
        mprotect(page_, 4096, PROT_READ);
    }
    void TearDown() override {
        munmap(page_, 4096);
        PluginTest::TearDown();
    }
    HostAddr At(int offset) { return HostAddr::Of(page_ + offset); }
    uint8_t* page_ = nullptr;
};

TEST_F(HostCodeTest, WritesBySize) {
    struct Case {
        uint32_t value;
        int size;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {0x12345678, 1, {0x78, 0, 0, 0, 0}},
        {0x12345678, 2, {0x78, 0x56, 0, 0, 0}},
        {0x12345678, 4, {0x78, 0x56, 0x34, 0x12, 0}},
        {0x1234, 3, {0x34, 0x34, 0x34, 0, 0}},  // other sizes repeat the low byte
        {0xAB, 0, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Clears what the last case left. Size 8 is itself one of the "other sizes", so it fills
        // eight bytes with the low byte, 0.
        WriteHostCode(At(100), 0, 8);
        WriteHostCode(At(100), c.value, c.size);
        // Five bytes are compared, one more than the widest case writes, so a spill past the end
        // would show.
        EXPECT_EQ(std::vector<uint8_t>(page_ + 100, page_ + 105), c.bytes) << "size " << c.size;
    }
    // The page is read-only again afterwards.
    uint32_t old = 0;
    // Changing the protection is how the test reads it: the previous value comes back in old.
    ASSERT_TRUE(os::VirtualProtect(page_, 1, os::kPageExecuteReadWrite, &old));
    EXPECT_EQ(old, 0x02u);  // PAGE_READONLY
}

TEST_F(HostCodeTest, NothingIsWrittenWhereProtectionCannotBeChanged) {
    uint8_t* gone = page_;
    munmap(gone, 4096);
    WriteHostCode(HostAddr::Of(gone), 0xEB, 1);  // must neither crash nor write
    // TearDown unmaps page_, so it needs a mapped page again.
    page_ = static_cast<uint8_t*>(mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0));
}

// Neither call is a toggle: a second apply keeps the patch in place, and a second release leaves
// the site's own bytes.
TEST_F(HostCodeTest, CameraPatchTwiceAndReleaseTwice) {
    const uint8_t* site = hostsim::Table().HostCameraPatchSite;
    ApplyCameraPatch();
    ApplyCameraPatch();
    EXPECT_EQ(site[0], 0xEB);
    EXPECT_EQ(site[1], 0x6D);
    ReleaseCameraPatch();
    ReleaseCameraPatch();
    EXPECT_EQ(site[0], 0x89);
    EXPECT_EQ(site[1], 0x8E);
}

TEST_F(HostCodeTest, FieldOfViewResetLeavesTheTimes) {
    const HostTable& h = hostsim::Table();
    *h.HostCameraFovStartTime = 5.0f;
    *h.HostCameraFovEndTime = 6.0f;
    // Starts from a value other than 1, so the 1 read below must come from the reset.
    StoreHostWord(h.HostCameraFovOverride, 0xFFFFFFFF);
    ResetFieldOfView();
    EXPECT_EQ(LoadHostWord(h.HostCameraFovOverride), 1u);
    EXPECT_EQ(*h.HostCameraFovFrom, 70.0f);
    EXPECT_EQ(*h.HostCameraFovTo, 70.0f);
    EXPECT_EQ(*h.HostCameraFovStartTime, 5.0f);
    EXPECT_EQ(*h.HostCameraFovEndTime, 6.0f);
}

}  // namespace

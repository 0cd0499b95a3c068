/*
 * Maps two read-only pages for each test and checks how os::VirtualProtect treats them: which
 * pages a byte range reaches, which old protection it reports, and that a refused call alters
 * neither the first page nor the output. A protection can only be learned here by setting another
 * one, so ProtectionNow changes the page it asks about. Tests therefore pass it the protection
 * they want the page to have next.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "os/win32.h"

namespace {

constexpr uint32_t kNoAccess = 0x01;
constexpr uint32_t kReadOnly = 0x02;
constexpr uint32_t kReadWrite = 0x04;
constexpr uint32_t kExecute = 0x10;
constexpr uint32_t kExecuteRead = 0x20;
constexpr uint32_t kExecuteReadWrite = os::kPageExecuteReadWrite;
// Matches none of the protections above, so an output that a failed call should have left alone
// can be told from one it wrote.
constexpr uint32_t kUntouched = 0xDEADBEEF;

class VirtualProtectTest : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* mapped = mmap(nullptr, 2 * page_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mapped, MAP_FAILED);
        // Stored only after the check, so a failed mapping leaves pages_ null and TearDown, which
        // still runs, skips the unmap.
        pages_ = static_cast<char*>(mapped);
    }
    void TearDown() override {
        if (pages_) munmap(pages_, 2 * page_);
    }

    // The protection the first page has now, as VirtualProtect reports it.
    uint32_t ProtectionNow(uint32_t setTo) {
        uint32_t old = kUntouched;
        // Asking for one byte acts on the whole first page; the second page is not looked at.
        EXPECT_TRUE(os::VirtualProtect(pages_, 1, setTo, &old));
        return old;
    }

    size_t page_ = 0;
    char* pages_ = nullptr;
};

TEST_F(VirtualProtectTest, ReadOnlyRangeBecomesWritableThenIsRestored) {
    // One byte either side of the page boundary: both pages must change.
    uint32_t old = kUntouched;
    ASSERT_TRUE(os::VirtualProtect(pages_ + page_ - 1, 2, kReadWrite, &old));
    EXPECT_EQ(old, kReadOnly);
    pages_[page_ - 1] = 'a';
    pages_[page_] = 'b';

    // `old` hands in the protection to restore and then receives the one being replaced, so it
    // goes from read-only to read-write.
    ASSERT_TRUE(os::VirtualProtect(pages_ + page_ - 1, 2, old, &old));
    EXPECT_EQ(old, kReadWrite);
    EXPECT_EQ(ProtectionNow(kReadOnly), kReadOnly);
    EXPECT_EQ(pages_[page_], 'b');
}

TEST_F(VirtualProtectTest, ReportsEachProtectionItGave) {
    for (const uint32_t protection : {kNoAccess, kReadOnly, kReadWrite, kExecute, kExecuteRead, kExecuteReadWrite}) {
        ProtectionNow(protection);
        // Reads back the protection set just above and leaves the page read-only for the next
        // round.
        const uint32_t reported = ProtectionNow(kReadOnly);
        // Executable pages may be refused (and given without execute) on
        // hardened kernels; everything else must come back exactly.
        const uint32_t withoutExecute = protection == kExecuteRead        ? kReadOnly
                                        : protection == kExecuteReadWrite ? kReadWrite
                                        : protection == kExecute          ? kNoAccess
                                                                          : protection;
        EXPECT_TRUE(reported == protection || reported == withoutExecute) << std::hex << protection;
    }
}

TEST_F(VirtualProtectTest, UnmappedRangeFailsAndChangesNothing) {
    ASSERT_EQ(munmap(pages_ + page_, page_), 0);  // second page gone, first still read-only
    uint32_t old = kUntouched;
    EXPECT_FALSE(os::VirtualProtect(pages_ + page_, 1, kReadWrite, &old));
    // This range starts on a mapped page and runs into the hole. A plain mprotect may change the
    // leading pages before it fails there, which is why the first page's protection is checked
    // below.
    EXPECT_FALSE(os::VirtualProtect(pages_, 2 * page_, kReadWrite, &old));
    EXPECT_EQ(old, kUntouched);
    EXPECT_EQ(ProtectionNow(kReadOnly), kReadOnly) << "the mapped half was changed";
    munmap(pages_, page_);
    // With the pointer cleared, TearDown does not unmap this address range a second time, when
    // something else could already be mapped there.
    pages_ = nullptr;
}

TEST_F(VirtualProtectTest, RefusesUnknownProtectionsAndMissingOutput) {
    uint32_t old = kUntouched;
    EXPECT_FALSE(os::VirtualProtect(pages_, 1, 0x08, &old));  // copy-on-write
    EXPECT_FALSE(os::VirtualProtect(pages_, 1, kReadWrite | 0x100, &old));  // guard page
    EXPECT_FALSE(os::VirtualProtect(pages_, 1, kReadWrite, nullptr));
    EXPECT_EQ(old, kUntouched);
    EXPECT_EQ(ProtectionNow(kReadOnly), kReadOnly);
}

}  // namespace

// A profile write that is cut off anywhere (a failing call, a disk that fills
// up byte by byte) leaves the previous file exactly as it was or the new one
// complete: never part of a file, never a temporary file, never an open one.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "os/port.h"
#include "os/win32.h"
#include "temp_folder.h"

namespace {

const std::string kBefore = "; by hand\r\n[A]\r\nx = 1\r\n\r\n[B]\r\ny=2\r\n";
const std::string kAfter = "; by hand\r\n[A]\r\nx=5\r\n\r\n[B]\r\ny=2\r\n";

size_t OpenFileCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Files of this process may grow to `bytes` and no further: a write past it
// fails as on a full disk (EFBIG, with SIGXFSZ ignored). Restored when done.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

class ProfileInterruptTest : public TempFolderTest {
protected:
    void TearDown() override {
        os::port::FailProfileWriteCalls(-1, 0);
        TempFolderTest::TearDown();
    }

    // After a write that returned `written`: the new file whole, or the old
    // one untouched, and nothing else in the folder.
    void ExpectOldOrNewFile(bool written) {
        EXPECT_EQ(ReadText("s.ini"), written ? kAfter : kBefore);
        EXPECT_EQ(FolderEntries(), std::set<std::string>{"s.ini"});
    }
};

TEST_F(ProfileInterruptTest, FailureOfAnyFileCallLeavesTheOldFileOrTheNew) {
    const size_t openFiles = OpenFileCount();
    for (const int error : {EIO, ENOSPC, EROFS}) {
        int calls = 0;
        for (;; ++calls) {
            SCOPED_TRACE(testing::Message() << "error " << error << ", failing call " << calls);
            ASSERT_LT(calls, 50) << "the write never got to the end";
            WriteText("s.ini", kBefore);
            os::port::FailProfileWriteCalls(calls, error);
            const bool written = os::WritePrivateProfileStringA("A", "x", "5", WinPath("s.ini").c_str());
            const bool failed = os::port::ProfileWriteCallFailed();
            os::port::FailProfileWriteCalls(-1, 0);
            EXPECT_EQ(written, !failed);
            ExpectOldOrNewFile(written);
            if (!failed) break;
        }
        // Creating, setting the mode, writing, flushing, closing and renaming
        // were each made to fail.
        EXPECT_EQ(calls, 6);
    }
    EXPECT_EQ(OpenFileCount(), openFiles);
}

TEST_F(ProfileInterruptTest, DiskFullAtEveryByteLeavesTheOldFileOrTheNew) {
    const size_t openFiles = OpenFileCount();
    for (rlim_t room = 0; room <= kAfter.size(); ++room) {
        SCOPED_TRACE(testing::Message() << room << " bytes of room");
        WriteText("s.ini", kBefore);
        bool written = false;
        {
            const FileSizeLimit limit(room);
            written = os::WritePrivateProfileStringA("A", "x", "5", WinPath("s.ini").c_str());
        }
        EXPECT_EQ(written, room == kAfter.size());
        ExpectOldOrNewFile(written);
    }
    EXPECT_EQ(OpenFileCount(), openFiles);
}

}  // namespace

// Writing and renaming files as a player's Windows lets them: MoveFileExA,
// DeleteFileA, and OpenFile refusing a read-only folder or file (also to
// root, whom this file system lets through), and the full disk tests ask for.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "os/port.h"
#include "os/win32.h"
#include "temp_folder.h"

namespace {

class FileWritesTest : public TempFolderTest {
protected:
    void TearDown() override {
        os::port::FailFileWrites(0);
        chmod(folder_.c_str(), 0755);
        TempFolderTest::TearDown();
    }
    // fopen, fwrite and fclose of `text` through OpenFile; false when any fails.
    bool WriteThrough(const std::string& name, const std::string& text) {
        std::FILE* f = os::OpenFile(WinPath(name).c_str(), "wb");
        if (f == nullptr) return false;
        const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        return std::fclose(f) == 0 && wrote;
    }
    static constexpr uint32_t kReplace = os::kMoveFileReplaceExisting | os::kMoveFileWriteThrough;
};

TEST_F(FileWritesTest, MoveReplacesOnlyWhenAsked) {
    WriteText("new.tmp", "new");
    WriteText("old.pxr", "old");
    EXPECT_FALSE(os::MoveFileExA(WinPath("new.tmp").c_str(), WinPath("old.pxr").c_str(), 0));
    EXPECT_EQ(ReadText("old.pxr"), "old");
    EXPECT_TRUE(os::MoveFileExA(WinPath("new.tmp").c_str(), WinPath("old.pxr").c_str(), kReplace));
    EXPECT_EQ(ReadText("old.pxr"), "new");
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"old.pxr"}));
    EXPECT_FALSE(os::MoveFileExA(WinPath("gone.tmp").c_str(), WinPath("old.pxr").c_str(), kReplace));
    EXPECT_TRUE(os::MoveFileExA(WinPath("old.pxr").c_str(), WinPath("fresh.pxr").c_str(), 0));
    EXPECT_EQ(ReadText("fresh.pxr"), "new");
}

TEST_F(FileWritesTest, DeleteRemovesAFileOnce) {
    WriteText("a.tmp", "x");
    EXPECT_TRUE(os::DeleteFileA(WinPath("a.tmp").c_str()));
    EXPECT_FALSE(os::DeleteFileA(WinPath("a.tmp").c_str()));
    EXPECT_FALSE(os::DeleteFileA(nullptr));
    EXPECT_TRUE(FolderEntries().empty());
}

// A read-only file is neither written, replaced nor deleted; it may still be read.
TEST_F(FileWritesTest, ReadOnlyFileStaysAsItIs) {
    WriteText("kept.pxr", "old");
    WriteText("new.tmp", "new");
    chmod(LocalPath("kept.pxr").c_str(), 0444);
    EXPECT_FALSE(WriteThrough("kept.pxr", "new"));
    EXPECT_FALSE(os::MoveFileExA(WinPath("new.tmp").c_str(), WinPath("kept.pxr").c_str(), kReplace));
    EXPECT_FALSE(os::DeleteFileA(WinPath("kept.pxr").c_str()));
    EXPECT_EQ(ReadText("kept.pxr"), "old");
    EXPECT_NE(os::OpenFile(WinPath("kept.pxr").c_str(), "rb"), nullptr);
}

TEST_F(FileWritesTest, ReadOnlyFolderTakesNoNewFile) {
    WriteText("kept.pxr", "old");
    chmod(folder_.c_str(), 0555);
    errno = 0;
    EXPECT_FALSE(WriteThrough("new.tmp", "new"));
    EXPECT_EQ(errno, EACCES);
    chmod(folder_.c_str(), 0755);
    WriteText("new.tmp", "new");
    chmod(folder_.c_str(), 0555);
    EXPECT_FALSE(os::MoveFileExA(WinPath("new.tmp").c_str(), WinPath("kept.pxr").c_str(), kReplace));
    EXPECT_EQ(ReadText("kept.pxr"), "old");
}

// A full disk makes the file and takes none of its bytes: the close says so.
TEST_F(FileWritesTest, FullDiskFailsTheWritesNotTheOpen) {
    os::port::FailFileWrites(ENOSPC);
    EXPECT_FALSE(WriteThrough("a.tmp", "some bytes"));
    EXPECT_EQ(ReadText("a.tmp"), "");
    std::FILE* read = os::OpenFile(WinPath("a.tmp").c_str(), "rb");
    ASSERT_NE(read, nullptr);  // reading is not writing
    std::fclose(read);
    os::port::FailFileWrites(0);
    EXPECT_TRUE(WriteThrough("a.tmp", "some bytes"));
    EXPECT_EQ(ReadText("a.tmp"), "some bytes");
}

}  // namespace

/*
 * Checks file searches, path mapping, access checks and opening against real files in a temporary
 * folder. Files are mostly made with the fixture's slash paths and then reached through the os
 * functions with backslash paths, so a passing test shows that both sides name the same file.
 * Several cases use bare relative names, which works only while the current directory is the
 * test's own folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "os/port.h"
#include "os/win32.h"
#include "temp_folder.h"

namespace {

// --- FindFirstFileA ---------------------------------------------------------

class FindFilesTest : public TempFolderTest {
protected:
    // The base class goes first because WriteText needs its folder. "beta.ini.bak" is a near miss
    // for "*.ini", and README has no dot, which "*.*" must still match.
    void SetUp() override {
        TempFolderTest::SetUp();
        for (const char* name : {"beta.ini", "Alpha.INI", "Gamma.Ini", "notes.txt", "beta.ini.bak", "README"}) {
            WriteText(name, "");
        }
        // Its name fits "*.ini", so its absence from the results shows that searches list files
        // and leave out folders.
        std::filesystem::create_directory(LocalPath("folder.ini"));
    }

    // Every name the search yields, in order; empty when it found nothing.
    static std::vector<std::string> FindAll(const std::string& pattern) {
        std::vector<std::string> names;
        os::FindData data{};
        const os::FindHandle handle = os::FindFirstFileA(pattern.c_str(), &data);
        if (handle == os::kInvalidFindHandle) return names;
        // FindFirstFileA has already filled in the first match, so the name is taken before asking
        // for the next one.
        do {
            names.emplace_back(data.cFileName);
        } while (os::FindNextFileA(handle, &data));
        EXPECT_FALSE(os::FindNextFileA(handle, &data)) << "a finished search stays finished";
        os::FindClose(handle);
        return names;
    }
};

TEST_F(FindFilesTest, MatchesFilesIgnoringCaseSortedByName) {
    using Names = std::vector<std::string>;
    // In "?ETA.*" the "?" takes the "b" and "*" takes "ini" or "ini.bak", so both beta files
    // match. A missing folder gives the same empty list as a pattern without matches.
    const std::vector<std::pair<std::string, Names>> cases = {
        {WinPath("*.ini"), {"Alpha.INI", "beta.ini", "Gamma.Ini"}},
        {"*.INI", {"Alpha.INI", "beta.ini", "Gamma.Ini"}},
        {".\\?ETA.*", {"beta.ini", "beta.ini.bak"}},
        {WinPath("*.*"), {"Alpha.INI", "beta.ini", "beta.ini.bak", "Gamma.Ini", "notes.txt", "README"}},
        {WinPath("readme"), {"README"}},
        {WinPath("*.cfg"), {}},
        {WinPath("folder.ini"), {}},
        {WinPath("missing\\*.ini"), {}},
    };
    for (const auto& [pattern, expected] : cases) {
        EXPECT_EQ(FindAll(pattern), expected) << pattern;
    }
}

// As on Windows: a pattern also matches a name's 8.3 alias ("take.pxrold" is
// TAKE~1.PXR), and names come in NTFS's upper-case ordinal order: letters
// before "[", "_" and "~", names beyond ASCII last.
TEST_F(FindFilesTest, MatchesShortAliasesAndListsInNtfsOrder) {
    // Three names must stay out: "a.pxr.bak", "b.px" and "pxr". The literal is split after \xA9
    // because the "c" of "clair" would otherwise be read as another hex digit.
    for (const char* name : {"take.pxrold", "x.pxr1", "long name.pxr", "a.pxr.bak", "Zed.PXR", "_under.pxr",
                             "[b].pxr", "~t.pxr", "\xC3\xA9" "clair.pxr", "apple.pxr", "b.px", "pxr"})
        WriteText(name, "");
    // "éclair.pxr" comes in the ANSI code page, as the A functions give it.
    const std::vector<std::string> expected = {"apple.pxr", "long name.pxr", "take.pxrold", "x.pxr1", "Zed.PXR",
                                               "[b].pxr", "_under.pxr", "~t.pxr", "\xE9" "clair.pxr"};
    EXPECT_EQ(FindAll(WinPath("*.pxr")), expected);
    EXPECT_EQ(FindAll(WinPath("*.PXR")), expected);
}

TEST_F(FindFilesTest, InvalidHandlesAreHarmless) {
    os::FindData data{};
    EXPECT_FALSE(os::FindNextFileA(os::kInvalidFindHandle, &data));
    // Nothing is returned to check here; the test passes if the call comes back.
    os::FindClose(os::kInvalidFindHandle);
}

// --- paths, access checks and opening files ---------------------------------

using FilePathsTest = TempFolderTest;

TEST_F(FilePathsTest, MapPathTurnsBackslashesIntoSlashesWithinTheBuffer) {
    char out[32];
    os::port::MapPath("dir\\sub\\file.ini", out, sizeof out);
    EXPECT_STREQ(out, "dir/sub/file.ini");
    // Five bytes hold four characters and the terminator, so the path is cut after "dir/".
    os::port::MapPath("dir\\sub\\file.ini", out, 5);
    EXPECT_STREQ(out, "dir/");
}

TEST_F(FilePathsTest, GetCurrentDirectoryReportsLengthOrSizeNeeded) {
    const std::string cwd = std::filesystem::current_path().string();
    char buffer[4096];
    EXPECT_EQ(os::GetCurrentDirectoryA(sizeof buffer, buffer), cwd.size());
    EXPECT_EQ(buffer, cwd);
    // Success returns the length without the terminator, a short buffer the size with it: a
    // 10-byte path gives 10, or 11 when the buffer has only 10 bytes. Comparing with cwd.size()
    // needs an ASCII path, since other characters take more bytes in UTF-8 than in the code page.
    const auto exact = static_cast<uint32_t>(cwd.size());
    EXPECT_EQ(os::GetCurrentDirectoryA(exact, buffer), exact + 1) << "no room for the terminator";
    EXPECT_EQ(os::GetCurrentDirectoryA(0, nullptr), exact + 1);
}

TEST_F(FilePathsTest, AccessChecksMappedPaths) {
    std::filesystem::create_directory(LocalPath("sub"));
    WriteText("sub/file.txt", "x");
    // 0 asks whether the file exists, 2 for writing, 4 for reading and 6 for both.
    for (const int mode : {0, 2, 4, 6}) {
        EXPECT_EQ(os::_access("sub\\file.txt", mode), 0) << mode;
        EXPECT_EQ(os::_access("sub\\missing.txt", mode), -1) << mode;
    }
    EXPECT_EQ(os::_access("sub\\file.txt", 1), -1) << "not a mode the C runtime accepts";
}

TEST_F(FilePathsTest, OpenFileUsesTheMappedPath) {
    std::filesystem::create_directory(LocalPath("sub"));
    std::FILE* out = os::OpenFile("sub\\file.txt", "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("written", out);
    std::fclose(out);
    // Reading it back with a slash proves that the backslash separated folder and file instead of
    // becoming part of one file name.
    EXPECT_EQ(ReadText("sub/file.txt"), "written");
    EXPECT_EQ(os::OpenFile("missing\\file.txt", "rb"), nullptr);
}

}  // namespace

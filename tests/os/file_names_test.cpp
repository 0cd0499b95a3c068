// File names beyond ASCII as Windows' A functions give and take them: in
// Windows-1252 with best fit, with 8.3 aliases, in NTFS's order.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "os/port.h"
#include "os/portable/code_page.h"
#include "os/win32.h"
#include "temp_folder.h"

namespace {

namespace portable = os::portable;

// --- code page ------------------------------------------------------------------

TEST(CodePage, NamesBecomeWindows1252WithBestFit) {
    const struct {
        const char* utf8;
        const char* ansi;
        bool lost;
    } cases[] = {
        {"Caf\xC3\xA9.pxr", "Caf\xE9.pxr", false},                 // é is in the code page
        {"\xE2\x82\xAC \xC5\x92 \xC5\xB8", "\x80 \x8C \x9F", false},  // € Œ Ÿ: its 0x80..0x9F part
        {"\xEF\xBC\xA1.pxr", "A.pxr", false},                       // full-width Ａ fits as A
        {"\xEF\xBD\x9E\xEF\xBC\x81", "~!", false},                   // ～ ！: both ends of the full-width block
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "L\xF3" "dz", false},      // Łódź: Ł ź lose their marks, ó stays
        {"\xC4\xB2", "?", true},                                     // Ĳ has no fit
        {"\xE6\x97\xA5\xE6\x9C\xAC.pxr", "??.pxr", true},            // 日本
        {"\xF0\x9F\x98\x80", "??", true},                            // one character beyond the BMP, two units
        {"a\xFF" "b", "a?b", true},                                  // not UTF-8: a name Windows cannot have
        {"\xC2\x81", "\x81", false},                                  // U+0081 is the undefined byte 0x81
        {"\xC2\x80", "?", true},                                      // U+0080 is not (0x80 is €)
    };
    for (const auto& c : cases) {
        bool lost = !c.lost;
        EXPECT_EQ(portable::AnsiFromUtf16(portable::Utf16FromUtf8(c.utf8), &lost), c.ansi) << c.utf8;
        EXPECT_EQ(lost, c.lost) << c.utf8;
    }
    // Back from the code page: each byte one unit.
    EXPECT_EQ(portable::Utf8FromUtf16(portable::Utf16FromAnsi("Caf\xE9 \x80\x8C\x9F\x81")),
              "Caf\xC3\xA9 \xE2\x82\xAC\xC5\x92\xC5\xB8\xC2\x81");
    EXPECT_EQ(portable::Utf8FromUtf16(portable::Utf16FromUtf8("\xF0\x9F\x98\x80 \xE6\x97\xA5")),
              "\xF0\x9F\x98\x80 \xE6\x97\xA5");
}

TEST(CodePage, IllFormedUtf8BecomesOneReplacementPerByte) {
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE6\x97"}) {
        const std::u16string wide = portable::Utf16FromUtf8(bad);
        EXPECT_EQ(wide, std::u16string(std::char_traits<char>::length(bad), u'\uFFFD')) << bad;
    }
}

// --- searching and opening ------------------------------------------------------

class FileNames : public TempFolderTest {
protected:
    struct Found {
        std::string name, alias;
        uint64_t creationTime = 0, size = 0;
        bool operator==(const Found& other) const { return name == other.name && alias == other.alias; }
    };
    friend std::ostream& operator<<(std::ostream& out, const Found& f) { return out << f.name << "|" << f.alias; }

    static std::vector<Found> FindAll(const std::string& pattern) {
        std::vector<Found> found;
        os::FindData data{};
        const os::FindHandle handle = os::FindFirstFileA(pattern.c_str(), &data);
        if (handle == os::kInvalidFindHandle) return found;
        do {
            found.push_back({data.cFileName, data.cAlternateFileName, data.creationTime, data.size});
        } while (os::FindNextFileA(handle, &data));
        os::FindClose(handle);
        return found;
    }

    // The content of the file a path opens; "(none)" when it opens nothing.
    static std::string Opened(const std::string& path) {
        std::FILE* f = os::OpenFile(path.c_str(), "rb");
        if (f == nullptr) return "(none)";
        char buffer[64] = {};
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
        std::fclose(f);
        return std::string(buffer, n);
    }
};

// Each file holds its own UTF-8 name, so that what a path opens says which
// file it is.
constexpr const char* kNames[] = {
    "A.pxr",
    "Caf\xC3\xA9.pxr",                 // Café
    "\xC5\x81\xC3\xB3" "d\xC5\xBA.pxr",  // Łódź
    "\xE4\xB8\xAD\xE5\x9B\xBD.pxr",      // 中国
    "\xE6\x97\xA5\xE6\x9C\xAC.pxr",      // 日本
    "\xEF\xBC\xA1.pxr",                  // Ａ
};

TEST_F(FileNames, ListsAnsiNamesWithAliasesInNtfsOrder) {
    for (const char* name : kNames) WriteText(name, name);
    const std::vector<Found> expected = {
        {"A.pxr", ""},                   // an 8.3 name: no alias
        {"Caf\xE9.pxr", "CAF_~1.PXR"},   // é is no 8.3 character
        {"L\xF3" "dz.pxr", "L_DZ~1.PXR"},
        {"??.pxr", "__~1.PXR"},          // 中国 (0x4E2D) ...
        {"??.pxr", "__~2.PXR"},          // ... before 日本 (0x65E5): numbered in that order
        {"A.pxr", "A~1.PXR"},            // Ａ (0xFF21), last
    };
    const std::vector<Found> found = FindAll(WinPath("*.pxr"));
    EXPECT_EQ(found, expected);
    // What tells files apart where names do not: "A.pxr" and "Ａ.pxr" (each
    // holding its UTF-8 name, 5 and 7 bytes).
    ASSERT_EQ(found.size(), 6u);
    EXPECT_EQ(found[0].size, 5u);
    EXPECT_EQ(found[5].size, 7u);
    EXPECT_NE(found[0].creationTime, found[5].creationTime);
    // Patterns see the UTF-16 name and the alias: one unit per '?'.
    EXPECT_EQ(FindAll(WinPath("?.pxr")), (std::vector<Found>{expected[0], expected[5]}));
    EXPECT_EQ(FindAll(WinPath("caf\xC9*")), (std::vector<Found>{expected[1]}));
    EXPECT_EQ(FindAll(WinPath("__~2.*")), (std::vector<Found>{expected[4]}));
}

// NTFS lists by the UTF-16 units upper-cased: each pair below comes in this
// order, where byte order of the UTF-8 (or of the code page) or the units
// without upper case would put it the other way round.
TEST_F(FileNames, ListsInTheOrderOfUpperCasedUtf16) {
    const std::vector<std::pair<const char*, const char*>> pairs = {
        {"\xC4\x80", "\xC3\xBF"},              // Ā (0x100) before ÿ (upper Ÿ, 0x178), where UTF-8 puts ÿ first
        {"\xF0\x9F\x98\x80", "\xEF\xBC\xA1"},  // 😀 (0xD83D) before Ａ (0xFF21): UTF-8 puts Ａ first
        {"\xEF\xBD\x81", "\xEF\xBC\xA2"},      // ａ (upper 0xFF21) before Ｂ (0xFF22)
        {"\xD0\xB1", "\xD0\xAF"},              // б (upper Б 0x411) before Я (0x42F)
        {"\xCE\xB1", "\xCE\x92"},              // α (upper 0x391) before Β (0x392)
        {"\xC5\x82" "a", "\xC5\x81" "b"},      // ła before Łb: ł is Ł (0x141) upper-cased
        {"\xC4\xBA" "a", "\xC4\xB9" "b"},      // ĺa before Ĺb: there upper case is at odd numbers
        {"\xC3\xA9", "\xC3\x8A"},              // é (upper 0xC9) before Ê (0xCA)
        {"zeta", "_x"},                        // Z (0x5A) before _ (0x5F)
    };
    for (const auto& [first, second] : pairs) {
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) std::filesystem::remove(entry.path());
        WriteText(second, "2");
        WriteText(first, "1");
        const std::vector<Found> found = FindAll(WinPath("*"));
        ASSERT_EQ(found.size(), 2u) << first;
        EXPECT_EQ(Opened(WinPath(found[0].alias.empty() ? found[0].name : found[0].alias)), "1") << first;
    }
}

// Names match without regard to case beyond ASCII too, but full-width
// letters are letters of their own.
TEST_F(FileNames, OpensNamesWithoutRegardToCase) {
    WriteText("caf\xC3\xA9 \xC3\xBF.txt", "lower");  // café ÿ.txt
    WriteText("\xEF\xBC\xA1", "full-width");           // Ａ
    EXPECT_EQ(Opened(WinPath("CAF\xC9 \x9F.TXT")), "lower") << "É and Ÿ are é and ÿ upper-cased";
    EXPECT_EQ(FindAll(WinPath("*\xC9 \x9F.*")).size(), 1u);
    EXPECT_EQ(Opened(WinPath("A")), "(none)") << "A is not Ａ";
    EXPECT_EQ(Opened(WinPath("a~1")), "full-width");
}

// What a search lists opens as Windows opens it: the alias opens its file,
// the best-fit "A.pxr" opens the real A.pxr (another file), "??.pxr" is
// refused and "Lódz.pxr" names no file.
TEST_F(FileNames, AliasesOpenTheirFilesAndAnsiNamesOpenWhatWindowsOpens) {
    for (const char* name : kNames) WriteText(name, name);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A.pxr", kNames[0]},
        {"Caf\xE9.pxr", kNames[1]},
        {"CAF\xC9.PXR", kNames[1]},   // case does not matter, beyond ASCII either
        {"CAF_~1.PXR", kNames[1]},
        {"l_dz~1.pxr", kNames[2]},    // nor in an alias
        {"__~1.PXR", kNames[3]},
        {"__~2.PXR", kNames[4]},
        {"A~1.PXR", kNames[5]},
        {"L\xF3" "dz.pxr", "(none)"},
        {"??.pxr", "(none)"},
    };
    for (const auto& [name, content] : cases) {
        EXPECT_EQ(Opened(WinPath(name)), content) << name;
        EXPECT_EQ(os::_access(WinPath(name).c_str(), 4), content == "(none)" ? -1 : 0) << name;
    }
    errno = 0;
    EXPECT_EQ(os::OpenFile(WinPath("??.pxr").c_str(), "rb"), nullptr);
    EXPECT_EQ(errno, EINVAL) << "a wildcard is no name, as on Windows";
    // Not even where this file system holds a file by that name.
    WriteText("*.pxr", "x");
    EXPECT_EQ(Opened(WinPath("*.pxr")), "(none)");
    errno = 0;
    EXPECT_EQ(os::_access(WinPath("*.pxr").c_str(), 0), -1);
    EXPECT_EQ(errno, EINVAL);
}

// A disk that keeps no 8.3 aliases (Windows' default on disks other than the
// system's): searches give none, and a name the code page cannot hold opens
// nothing at all.
TEST_F(FileNames, DiskWithoutShortNamesGivesNoAliases) {
    for (const char* name : kNames) WriteText(name, name);
    os::port::KeepShortNames(false);
    const std::vector<Found> found = FindAll(WinPath("*.pxr"));
    const bool opensAlias = Opened(WinPath("__~1.PXR")) != "(none)";
    os::port::KeepShortNames(true);
    ASSERT_EQ(found.size(), 6u);
    for (const Found& f : found) EXPECT_EQ(f.alias, "") << f.name;
    EXPECT_FALSE(opensAlias);
    EXPECT_EQ(Opened(WinPath("__~1.PXR")), kNames[3]) << "aliases again";
}

TEST_F(FileNames, AliasesAreNumberedAroundTakenNames) {
    const struct {
        std::vector<const char*> names;
        std::vector<Found> listed;
    } cases[] = {
        // A name that is an alias's 8.3 form already takes that number.
        {{"Long Name One.pxr", "Long Name Two.pxr", "LONGNA~1.PXR"},
         {{"Long Name One.pxr", "LONGNA~2.PXR"}, {"Long Name Two.pxr", "LONGNA~3.PXR"}, {"LONGNA~1.PXR", ""}}},
        // From ~10 on the base gives up a character; a leading dot starts no
        // extension; "+" and "," become "_"; spaces and dots drop out.
        {{".hidden", "a+b,c.d.e", "x y.z.longext"}, {{".hidden", "HIDDEN~1"}, {"a+b,c.d.e", "A_B_CD~1.E"},
                                                     {"x y.z.longext", "XYZ~1.LON"}}},
    };
    for (const auto& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) std::filesystem::remove(entry.path());
        for (const char* name : c.names) WriteText(name, name);
        EXPECT_EQ(FindAll(WinPath("*")), c.listed) << c.names[0];
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) std::filesystem::remove(entry.path());
    for (int i = 1; i <= 10; ++i) WriteText("take number " + std::to_string(i) + ".pxr", std::to_string(i));
    const std::vector<Found> found = FindAll(WinPath("*.pxr"));
    ASSERT_EQ(found.size(), 10u);
    EXPECT_EQ(found[0], (Found{"take number 1.pxr", "TAKENU~1.PXR"}));
    EXPECT_EQ(found[1], (Found{"take number 10.pxr", "TAKENU~2.PXR"}));
    EXPECT_EQ(found[9], (Found{"take number 9.pxr", "TAKEN~10.PXR"}));
    EXPECT_EQ(Opened(WinPath("TAKEN~10.PXR")), "9");
}

// Folders in a path are found as files are: without regard to case, or by
// their alias; a new file gets the name it was given, in UTF-8.
TEST_F(FileNames, PathsResolveEachFolderAndNewFilesKeepTheirNames) {
    std::filesystem::create_directories(LocalPath("J\xC3\xB6rg/\xE6\x97\xA5\xE6\x9C\xAC"));  // Jörg/日本
    WriteText("J\xC3\xB6rg/\xE6\x97\xA5\xE6\x9C\xAC/take.pxr", "deep");
    EXPECT_EQ(Opened(WinPath("J\xF6rg\\__~1\\take.pxr")), "deep");
    EXPECT_EQ(Opened(WinPath("J\xD6RG\\__~1\\TAKE.PXR")), "deep");
    EXPECT_EQ(FindAll(WinPath("J_RG~1\\__~1\\*.pxr")), (std::vector<Found>{{"take.pxr", ""}}));
    EXPECT_EQ(Opened(WinPath("J\xF6rg\\??\\take.pxr")), "(none)");

    std::FILE* out = os::OpenFile(WinPath("J\xF6rg\\new \xE9t\xE9.txt").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    EXPECT_TRUE(std::filesystem::exists(LocalPath("J\xC3\xB6rg/new \xC3\xA9t\xC3\xA9.txt")));
}

// The current directory comes in the code page too, so that paths built on
// it reach the files; a folder the code page cannot spell comes with '?', and
// paths built on it open nothing, as on Windows.
TEST_F(FileNames, CurrentDirectoryComesInTheCodePage) {
    std::filesystem::create_directories(LocalPath("J\xC3\xB6rg"));
    std::filesystem::create_directories(LocalPath("\xE6\x97\xA5"));
    WriteText("J\xC3\xB6rg/a.txt", "a");
    WriteText("\xE6\x97\xA5/a.txt", "b");
    char buffer[4096];
    std::filesystem::current_path(LocalPath("J\xC3\xB6rg"));
    ASSERT_GT(os::GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
    EXPECT_EQ(std::string(buffer), folder_.string() + "/J\xF6rg");
    EXPECT_EQ(Opened(std::string(buffer) + "\\a.txt"), "a");
    EXPECT_EQ(os::GetCurrentDirectoryA(0, nullptr), folder_.string().size() + 6) << "bytes of the code page";
    std::filesystem::current_path(LocalPath("\xE6\x97\xA5"));
    ASSERT_GT(os::GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
    EXPECT_EQ(std::string(buffer), folder_.string() + "/?");
    EXPECT_EQ(Opened(std::string(buffer) + "\\a.txt"), "(none)");
}

}  // namespace

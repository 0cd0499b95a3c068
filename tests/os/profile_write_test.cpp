/*
 * Checks os::WritePrivateProfileStringA by comparing whole files before and after an edit, so that
 * comments, line endings, encoding and the neighbouring lines are covered as well as the value.
 * Other tests cover refusals, file mode, symlinks and leftover temporary files. The last two group
 * edits between os::BeginProfileWrites and os::EndProfileWrites, where accepted edits reach the
 * disk only at the end. ReadText looks at the disk directly, while os::GetPrivateProfileStringA
 * also sees edits still waiting in an open run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "os/port.h"
#include "os/win32.h"
#include "temp_folder.h"

namespace {

using ProfileWriteTest = TempFolderTest;

// UTF-16LE with its byte order mark, as a text editor saves "Unicode".
std::string Utf16Le(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    // Copies code units rather than characters, so a surrogate pair would pass through as its two
    // units.
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

struct EditCase {
    const char* what;
    // A std::string and not a char pointer, because the UTF-16 texts contain zero bytes that would
    // end a C string early.
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

// Each edit must change exactly what it owns: the whole file is compared, so
// a lost comment, a changed line ending or a moved line fails the case.
TEST_F(ProfileWriteTest, EditsChangeOnlyTheirOwnLine) {
    // New lines take the ending the file already uses, and an empty file gets CRLF. A new section
    // is set off by one blank line unless the file already ends with one: "[A]\rx=1" first gets a
    // CR to close its last line, then a CR for the blank line, then the header. Replacing an
    // unterminated last line leaves it unterminated, but appending after it ends both lines. In a
    // UTF-16 file the value's bytes are taken as code page text, so E9 80 is stored as U+00E9
    // U+20AC.
    const std::vector<EditCase> cases = {
        {"replace in a hand-edited file, keeping the file's key spelling",
         "; Camera settings\n[General]\n  speed =  1.0   \nName = \"Free Camera\"\n\t; tabbed comment\n\n[Other]\nspeed=9\n",
         "GENERAL", "Speed", "3",
         "; Camera settings\n[General]\nspeed=3\nName = \"Free Camera\"\n\t; tabbed comment\n\n[Other]\nspeed=9\n"},
        {"replace in a CRLF file whose last line has no ending",
         "[A]\r\nx=1\r\ny=2", "A", "y", "5",
         "[A]\r\nx=1\r\ny=5"},
        {"replace only in the first of two matching sections",
         "[A]\nx=1\n[a]\nx=2\n", "A", "x", "5",
         "[A]\nx=5\n[a]\nx=2\n"},
        {"append after the section's last key, before its comments, when later sections exist",
         "[A]\nx=1\n; note\n\n[B]\ny=2\n", "A", "z", "3",
         "[A]\nx=1\nz=3\n; note\n\n[B]\ny=2\n"},
        {"append to a section without keys",
         "[A]\n[B]\ny=2\n", "a", "k", "v",
         "[A]\nk=v\n[B]\ny=2\n"},
        {"append after an unterminated last line",
         "[A]\r\nx=1", "A", "y", "2",
         "[A]\r\nx=1\r\ny=2\r\n"},
        {"new section after a blank line",
         "[A]\nx=1\n", "B", "y", "2",
         "[A]\nx=1\n\n[B]\ny=2\n"},
        {"new section when the file already ends with a blank line",
         "[A]\r\nx=1\r\n\r\n", "B", "y", "2",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        {"new section after an unterminated last line",
         "[A]\r\nx=1", "B", "y", "2",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        {"byte order mark kept",
         "\xEF\xBB\xBF[A]\r\nx=1\r\n", "A", "x", "2",
         "\xEF\xBB\xBF[A]\r\nx=2\r\n"},
        {"empty file gets CRLF",
         "", "A", "x", "1",
         "[A]\r\nx=1\r\n"},
        {"replace in a file of CR-only line ends",
         "[A]\rx=1\ry=2\r", "A", "y", "5",
         "[A]\rx=1\ry=5\r"},
        {"append in a file of CR-only line ends",
         "[A]\rx=1\r[B]\ry=2", "A", "z", "3",
         "[A]\rx=1\rz=3\r[B]\ry=2"},
        {"new section in a file of CR-only line ends",
         "[A]\rx=1", "B", "y", "2",
         "[A]\rx=1\r\r[B]\ry=2\r"},
        {"replace in a UTF-16 file, keeping what the code page cannot show",
         Utf16Le(u"; \u4E2D\u6587\r\n[A]\r\nx=1\r\nname=\u00E9t\u00E9 \u20AC \u4E2D\r\n"), "A", "x", "2",
         Utf16Le(u"; \u4E2D\u6587\r\n[A]\r\nx=2\r\nname=\u00E9t\u00E9 \u20AC \u4E2D\r\n")},
        {"append and add a section in a UTF-16 file after an unterminated line",
         Utf16Le(u"[A]\r\nx=\u4E2D"), "A", "y", "\xE9\x80",
         Utf16Le(u"[A]\r\nx=\u4E2D\r\ny=\u00E9\u20AC\r\n")},
        {"new section in a UTF-16 file of CR-only line ends",
         Utf16Le(u"[A]\rx=1\r"), "B", "y", "2",
         Utf16Le(u"[A]\rx=1\r\r[B]\ry=2\r")},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText("s.ini", c.before);
        // A refused write ends the test here, while a wrong result below only marks its case and
        // lets the others run.
        ASSERT_TRUE(os::WritePrivateProfileStringA(c.section, c.key, c.value, WinPath("s.ini").c_str()));
        EXPECT_EQ(ReadText("s.ini"), c.after);
    }
}

TEST_F(ProfileWriteTest, CreatesFileAndSectionWithWindowsLineEndings) {
    // The bare name is found in the current directory, which the fixture has made the temporary
    // folder. This call creates the file and the section; the next one adds to that section.
    ASSERT_TRUE(os::WritePrivateProfileStringA("Camera", "Speed", "2.5", "settings.ini"));
    ASSERT_TRUE(os::WritePrivateProfileStringA("Camera", "Name", "Free", "settings.ini"));
    EXPECT_EQ(ReadText("settings.ini"), "[Camera]\r\nSpeed=2.5\r\nName=Free\r\n");

    char buffer[16];
    os::GetPrivateProfileStringA("camera", "speed", "", buffer, sizeof buffer, "settings.ini");
    EXPECT_STREQ(buffer, "2.5");
}

TEST_F(ProfileWriteTest, LeavesNoTemporaryFileBehind) {
    ASSERT_TRUE(os::WritePrivateProfileStringA("A", "x", "1", WinPath("s.ini").c_str()));
    // The first write creates the file and this one replaces it, so both ways are checked for
    // leftovers.
    ASSERT_TRUE(os::WritePrivateProfileStringA("A", "x", "2", WinPath("s.ini").c_str()));
    EXPECT_EQ(FolderEntries(), std::set<std::string>{"s.ini"});
}

TEST_F(ProfileWriteTest, WriteIntoMissingFolderFailsAndCreatesNothing) {
    // The folder is missing and must stay so: the write may not create it on the way to the file.
    EXPECT_FALSE(os::WritePrivateProfileStringA("A", "x", "1", WinPath("missing\\s.ini").c_str()));
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(ProfileWriteTest, NullArgumentsChangeNothing) {
    const std::string text = "[A]\nx=1\n";
    WriteText("s.ini", text);
    const std::string path = WinPath("s.ini");
    // In Win32 a null key deletes the section and a null value deletes the key; here both are
    // refused, as are a null section and a null path.
    EXPECT_FALSE(os::WritePrivateProfileStringA(nullptr, "x", "2", path.c_str()));
    EXPECT_FALSE(os::WritePrivateProfileStringA("A", nullptr, "2", path.c_str()));
    EXPECT_FALSE(os::WritePrivateProfileStringA("A", "x", nullptr, path.c_str()));
    EXPECT_FALSE(os::WritePrivateProfileStringA("A", "x", "2", nullptr));
    EXPECT_EQ(ReadText("s.ini"), text);
}

// Something that exists but cannot be read as a file must not be replaced by a
// file holding only the one new key.
TEST_F(ProfileWriteTest, UnreadableTargetIsNotReplaced) {
    std::filesystem::create_directory(LocalPath("s.ini"));
    // Gives the directory some content, so it is not an empty one that could be removed and
    // replaced without loss.
    WriteText("s.ini/inside", "keep");
    EXPECT_FALSE(os::WritePrivateProfileStringA("A", "x", "1", WinPath("s.ini").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(LocalPath("s.ini")));
    // The listing does not go into subfolders, so it shows the directory alone and would reveal a
    // temporary file left beside it.
    EXPECT_EQ(FolderEntries(), std::set<std::string>{"s.ini"});
}

// The replacement is a new file; it must not quietly change who may read it.
TEST_F(ProfileWriteTest, KeepsPermissionsAndSymlinks) {
    WriteText("real.ini", "[A]\nx=1\n");
    // 0640 differs from 0644, the usual mode of a new file under umask 022, and from 0600, the
    // usual mode of a private temporary file, so a mode that was not carried over shows up.
    ASSERT_EQ(chmod(LocalPath("real.ini").c_str(), 0640), 0);
    // The link's target is relative to the folder the link is in. A rename onto the link's own
    // path would replace the link and leave real.ini with its old text, so the write has to act on
    // the file it points to.
    std::filesystem::create_symlink("real.ini", LocalPath("link.ini"));

    ASSERT_TRUE(os::WritePrivateProfileStringA("A", "x", "2", WinPath("link.ini").c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(LocalPath("link.ini")));
    EXPECT_EQ(ReadText("real.ini"), "[A]\nx=2\n");
    struct stat info {};
    ASSERT_EQ(stat(LocalPath("real.ini").c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A file the user made read-only is refused, as Windows refuses it.
TEST_F(ProfileWriteTest, ReadOnlyFileIsNotChanged) {
    WriteText("s.ini", "[A]\nx=1\n");
    ASSERT_EQ(chmod(LocalPath("s.ini").c_str(), 0444), 0);
    // Renaming a new file over an old one needs write permission on the folder, not on the old
    // file, so the file's own mode has to be respected separately.
    EXPECT_FALSE(os::WritePrivateProfileStringA("A", "x", "2", WinPath("s.ini").c_str()));
    EXPECT_EQ(ReadText("s.ini"), "[A]\nx=1\n");
    EXPECT_EQ(FolderEntries(), std::set<std::string>{"s.ini"});
}

// A run of writes leaves the old file until its end, lets reads see its edits,
// and then gives the same text as the writes one by one, in one replacement;
// writes to another file are not part of it.
TEST_F(ProfileWriteTest, ARunOfWritesReplacesTheFileOnceAtItsEnd) {
    const std::string before = "; mine\n[A]\nx=1\n";
    WriteText("run.ini", before);
    WriteText("alone.ini", before);
    const std::string run = WinPath("run.ini"), alone = WinPath("alone.ini");
    // The run belongs to this one path; writes to alone.ini below take effect at once and provide
    // the text to compare with.
    os::BeginProfileWrites(run.c_str());
    for (const std::string& path : {run, alone}) {
        ASSERT_TRUE(os::WritePrivateProfileStringA("A", "x", "2", path.c_str()));
        ASSERT_TRUE(os::WritePrivateProfileStringA("B", "y", "3", path.c_str()));
    }
    // Both edits have been accepted, yet the file on disk is still the old one.
    EXPECT_EQ(ReadText("run.ini"), before);
    EXPECT_NE(ReadText("alone.ini"), before) << "not part of the run";
    char value[8];
    // A read through the same interface must already find section B, which exists only in the open
    // run.
    os::GetPrivateProfileStringA("B", "y", "", value, sizeof value, run.c_str());
    EXPECT_STREQ(value, "3");
    EXPECT_TRUE(os::EndProfileWrites());
    EXPECT_EQ(ReadText("run.ini"), ReadText("alone.ini"));
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"run.ini", "alone.ini"}));
    EXPECT_TRUE(os::EndProfileWrites()) << "no run open: nothing to do";
}

// A run that cannot write its file at the end leaves the old file whole; a
// read-only file refuses the run's writes as it refuses single ones.
TEST_F(ProfileWriteTest, ARunThatFailsLeavesTheOldFile) {
    const std::string before = "[A]\nx=1\n";
    WriteText("s.ini", before);
    const std::string path = WinPath("s.ini");
    os::BeginProfileWrites(path.c_str());
    // Success here means only that the edit was accepted into the run; a failure to store it can
    // show up no earlier than EndProfileWrites.
    ASSERT_TRUE(os::WritePrivateProfileStringA("A", "x", "2", path.c_str()));
    // Call 0 is the first file call from now on. It is armed after the edit so that the failure
    // strikes the write at the end of the run.
    os::port::FailProfileWriteCalls(0, EIO);
    EXPECT_FALSE(os::EndProfileWrites());
    // The failure setting is not part of the fixture and would outlast the test, so it is switched
    // off before anything else is written.
    os::port::FailProfileWriteCalls(-1, 0);
    EXPECT_EQ(ReadText("s.ini"), before);
    EXPECT_EQ(FolderEntries(), std::set<std::string>{"s.ini"});

    ASSERT_EQ(chmod(LocalPath("s.ini").c_str(), 0444), 0);
    // Opens a second run on the same path, so the failed one must not have left its edit or itself
    // behind.
    os::BeginProfileWrites(path.c_str());
    EXPECT_FALSE(os::WritePrivateProfileStringA("A", "x", "2", path.c_str()));
    // The only edit was refused, so the run has nothing to write and ends successfully even though
    // the file is read-only.
    EXPECT_TRUE(os::EndProfileWrites());
    EXPECT_EQ(ReadText("s.ini"), before);
}

}  // namespace

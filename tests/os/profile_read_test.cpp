/*
 * Writes ini files byte for byte into the test's temporary folder and reads them back through
 * os::GetPrivateProfileStringA and os::GetPrivateProfileIntA. One hand-edited text is converted to
 * several encodings and line endings, and the same table of lookups must give the same answers for
 * each. Further tests cover code page conversion, missing files, cutting to the caller's buffer
 * and the parsing of integers. Returned lengths are checked beside the text, because the count
 * must leave out the terminator.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "os/win32.h"
#include "temp_folder.h"

namespace {

// A settings file as people leave it after editing it by hand.
constexpr const char* kHandEdited =
    "; Camera settings, edited by hand\n"
    "Orphan = before any section\n"
    "\n"
    "[General]\n"
    "Name = Free Camera  \n"
    "\tSpeed\t=\t2.5\t\n"
    "  FOV=70\n"
    "Quoted = \"  padded  \"\n"
    "Single = 'single'\n"
    "Mismatched = \"half'\n"
    "Lonely = \"\n"
    "Empty =\n"
    "Equals = a=b\n"
    "this line has no equals sign\n"
    ";Commented = yes\n"
    "  ; Indented = yes\n"
    "[ Key Bindings ]\n"
    "Forward = W\n"
    "FORWARD = ignored, the first one wins\n"
    "[general]\n"
    "Name = a second General is never read\n"
    "[Other]\n"
    "Name = other";

// Replaces each LF by `ending` and copies the rest. An empty ending just drops the LFs, which
// turns CRLF text into CR-only text.
std::string WithEnding(const std::string& text, const std::string& ending) {
    std::string out;
    for (const char c : text) out += c == '\n' ? ending : std::string(1, c);
    return out;
}

std::string WithCrlf(const std::string& text) { return WithEnding(text, "\r\n"); }

// A text editor's "Unicode": UTF-16LE after its byte order mark.
std::string Utf16Le(const std::string& text) {
    // The byte order mark U+FEFF, low byte first.
    std::string out = "\xFF\xFE";
    for (const char c : text) {
        out += c;
        // Gives each char a zero high byte, which is right for ASCII: 'A' becomes 41 00. It is
        // appended as a char because the string literal "\0" would append nothing.
        out += '\0';
    }
    return out;
}

struct ReadCase {
    const char* section;
    const char* key;
    // May be null, which must act like an empty default.
    const char* defaultValue;
    const char* expected;
};

class ProfileReadTest : public TempFolderTest {
protected:
    // Looks up one key in s.ini. The 128-byte buffer is larger than any value these tests read
    // through it, so cutting is left to the tests that pass their own sizes.
    std::string Read(const char* section, const char* key, const char* defaultValue, uint32_t* length = nullptr) {
        char buffer[128];
        const uint32_t copied =
            os::GetPrivateProfileStringA(section, key, defaultValue, buffer, sizeof buffer, WinPath("s.ini").c_str());
        if (length) *length = copied;
        // The string is built from a char pointer and so ends at the first zero byte; the count
        // the call returned goes out separately through `length`.
        return buffer;
    }
};

// --- string values ----------------------------------------------------------

TEST_F(ProfileReadTest, HandEditedFileInEveryEncoding) {
    // Rows with the default "x" must find their key, so falling back to the default shows; rows
    // with "dflt" must miss. Names match in any case, and the first match wins. Blanks around a
    // value go first, then one matching pair of quotes, so Quoted keeps its inner blanks while
    // Mismatched and Lonely keep their quote marks. Forward is missing from General because a
    // section ends at the next header.
    const std::vector<ReadCase> cases = {
        {"General", "Name", "x", "Free Camera"},
        {"GENERAL", "nAME", "x", "Free Camera"},
        {"General", "Speed", "x", "2.5"},
        {"General", "fov", "x", "70"},
        {"General", "Quoted", "x", "  padded  "},
        {"General", "Single", "x", "single"},
        {"General", "Mismatched", "x", "\"half'"},
        {"General", "Lonely", "x", "\""},
        {"General", "Empty", "x", ""},
        {"General", "Equals", "x", "a=b"},
        {"General", ";Commented", "dflt", "dflt"},
        {"General", "this line has no equals sign", "dflt", "dflt"},
        {"General", "Forward", "dflt", "dflt"},
        {"key bindings", "forward", "x", "W"},
        {"Other", "Name", "x", "other"},
        {"", "Orphan", "dflt", "dflt"},
        {"Missing", "Name", "dflt", "dflt"},
        {"Missing", "Name", nullptr, ""},
        {"General", "Missing", "dflt", "dflt"},
        {"General", "Missing", "dflt \t ", "dflt"},  // Windows drops the default's trailing blanks
    };
    // The text's last line has no ending, so each variant also checks a final key that is closed
    // only by the end of the file.
    const std::vector<std::pair<const char*, std::string>> encodings = {
        {"LF", kHandEdited},
        {"CRLF", WithCrlf(kHandEdited)},
        {"CRLF with UTF-8 BOM", "\xEF\xBB\xBF" + WithCrlf(kHandEdited)},
        {"CR only", WithEnding(kHandEdited, "\r")},
        {"UTF-16LE with BOM, CRLF", Utf16Le(WithCrlf(kHandEdited))},
        {"UTF-16LE with BOM, CR only", Utf16Le(WithEnding(kHandEdited, "\r"))},
    };
    for (const auto& [encoding, text] : encodings) {
        WriteText("s.ini", text);
        for (const ReadCase& c : cases) {
            SCOPED_TRACE(testing::Message() << encoding << ": [" << c.section << "] " << c.key);
            uint32_t length = 0;
            EXPECT_EQ(Read(c.section, c.key, c.defaultValue, &length), c.expected);
            EXPECT_EQ(length, std::strlen(c.expected));
        }
    }
}

// A UTF-16 file is seen in the ANSI code page: what it can show as itself,
// the rest as "?". A lone CR ends a line wherever it stands.
TEST_F(ProfileReadTest, Utf16TextIsSeenInTheAnsiCodePageAndALoneCrEndsALine) {
    std::string utf16 = "\xFF\xFE";
    for (const char16_t unit : std::u16string(u"[S]\ne=caf\u00E9\neuro=\u20AC\nhan=\u4E2D\n")) {
        // Low byte first: the euro sign U+20AC is stored as AC 20.
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    WriteText("s.ini", utf16);
    EXPECT_EQ(Read("S", "e", "x"), "caf\xE9");
    // The euro sign is byte 0x80 in Windows code page 1252, although its code point is far above
    // 0xFF.
    EXPECT_EQ(Read("S", "euro", "x"), "\x80");
    EXPECT_EQ(Read("S", "han", "x"), "?");

    // A lone CR ends a line also among LF-ended ones.
    WriteText("s.ini", "[S]\na=1\rb=2\nc=3\rd=4\r");
    EXPECT_EQ(Read("S", "a", "x"), "1");
    EXPECT_EQ(Read("S", "b", "x"), "2");
    EXPECT_EQ(Read("S", "c", "x"), "3");
    EXPECT_EQ(Read("S", "d", "x"), "4");
}

TEST_F(ProfileReadTest, MissingFileGivesTheDefault) {
    uint32_t length = 0;
    // Nothing has written s.ini in this test's fresh folder, so the lookup has no file to open.
    EXPECT_EQ(Read("General", "Name", "fallback", &length), "fallback");
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(Read("General", "Name", nullptr, &length), "");
    EXPECT_EQ(length, 0u);
}

TEST_F(ProfileReadTest, ResultIsCutToTheBuffer) {
    // A zero byte in a value ends the text the caller sees, and its count.
    constexpr char kText[] = "[S]\nKey=HelloWorld\nZero=ab\0cd\n";
    // The explicit length keeps the zero byte inside the text and drops only the literal's own
    // terminator; built from the bare pointer, the string would end at "ab".
    WriteText("s.ini", std::string(kText, sizeof kText - 1));
    struct CutCase {
        const char* key;
        // Counts the terminator, so "HelloWorld" with its 10 characters needs 11, and size 10
        // leaves room for 9. The default is cut in the same way: size 5 turns "LongDefault" into
        // "Long".
        uint32_t size;
        const char* expected;
    };
    const std::vector<CutCase> cases = {
        {"Key", 11, "HelloWorld"}, {"Key", 10, "HelloWorl"},  {"Key", 5, "Hell"},
        {"Key", 1, ""},            {"Missing", 5, "Long"},    {"Missing", 1, ""},
        {"Zero", 8, "ab"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " size " << c.size);
        char buffer[16];
        // The filler makes a stray write visible. The largest size used is 11, so buffer[c.size]
        // below stays inside the 16 bytes.
        std::memset(buffer, '#', sizeof buffer);
        const uint32_t copied =
            os::GetPrivateProfileStringA("S", c.key, "LongDefault", buffer, c.size, WinPath("s.ini").c_str());
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(copied, std::strlen(c.expected));
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
    }
}

TEST_F(ProfileReadTest, SizeZeroWritesNothing) {
    WriteText("s.ini", "[S]\nKey=Value\n");
    char buffer[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(os::GetPrivateProfileStringA("S", "Key", "d", buffer, 0, WinPath("s.ini").c_str()), 0u);
    // With no room at all, not even a terminator may be written.
    EXPECT_EQ(buffer[0], '#');
}

// --- integer values ---------------------------------------------------------

// Rows checked against the Win32 call itself; those from QuotedSpace on
// against Wine's.
TEST_F(ProfileReadTest, IntegersAreReadLikeWindows) {
    WriteText("n.ini",
              "[Numbers]\r\n"
              "Plain=42\r\n"
              "Negative=-7\r\n"
              "Plus=+5\r\n"
              "Hex=0x1F\r\n"
              "HexUpper=0X1f\r\n"
              "NegativeHex=-0x10\r\n"
              "HexWithoutDigits=0xg\r\n"
              "Octal=0o17\r\n"
              "OctalUpper=0O17\r\n"
              "OctalStopsAt8=0o78\r\n"
              "Binary=0b101\r\n"
              "BinaryUpper=0B101\r\n"
              "LeadingZero=017\r\n"
              "Trailing=12abc\r\n"
              "Letters=abc\r\n"
              "Empty=\r\n"
              "Blank=   \r\n"
              "QuotedEmpty=\"\"\r\n"
              "Large=70000\r\n"
              "Wrapped=4294967297\r\n"
              "Quoted=\"15\"\r\n"
              "Spaced =   8  \r\n"
              "QuotedSpace=\" 12\"\r\n"
              "QuotedTabSign=\"\t-3\"\r\n"
              "SpaceAfterSign=\"- 3\"\r\n"
              "VerticalTab=\v7\r\n"
              "Float=2.9\r\n");
    // The call takes a signed default but returns unsigned, so -3 comes back as 4294967293.
    const uint32_t kDefault = static_cast<uint32_t>(-3);
    // An empty value gives the default, while text that does not start with a number gives 0.
    // Prefixes count only in lower case: 0x1F is 31, but 0X1f stops after its 0. Parsing ends at
    // the first character that does not fit, so 0o78 gives 7 and 2.9 gives 2. A leading zero does
    // not mean octal, so 017 is 17. Large values wrap at 32 bits: 4294967297 is 2^32 + 1 and gives
    // 1.
    const std::vector<std::pair<const char*, uint32_t>> cases = {
        {"Plain", 42u},       {"Negative", static_cast<uint32_t>(-7)}, {"Plus", 5u},
        {"Hex", 31u},         {"HexUpper", 0u},   {"NegativeHex", static_cast<uint32_t>(-16)},
        {"HexWithoutDigits", 0u}, {"Octal", 15u}, {"OctalUpper", 0u},
        {"OctalStopsAt8", 7u}, {"Binary", 5u},    {"BinaryUpper", 0u},
        {"LeadingZero", 17u}, {"Trailing", 12u},  {"Letters", 0u},
        {"Empty", kDefault},  {"Blank", kDefault}, {"QuotedEmpty", kDefault},
        {"Large", 70000u},    {"Wrapped", 1u},    {"Quoted", 15u},
        {"Spaced", 8u},       {"Float", 2u},      {"Missing", kDefault},
        {"QuotedSpace", 12u}, {"QuotedTabSign", static_cast<uint32_t>(-3)}, {"SpaceAfterSign", 0u},
        {"VerticalTab", 7u},
    };
    // The section is asked for as "numbers" although the file spells it "Numbers", so each row
    // also relies on case being ignored.
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(os::GetPrivateProfileIntA("numbers", key, -3, WinPath("n.ini").c_str()), expected) << key;
    }
    // The same file saved as "Unicode" with CR-only line ends reads the same.
    WriteText("u.ini", Utf16Le(WithEnding(ReadText("n.ini"), "")));
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(os::GetPrivateProfileIntA("numbers", key, -3, WinPath("u.ini").c_str()), expected) << "UTF-16 " << key;
    }
    EXPECT_EQ(os::GetPrivateProfileIntA("Numbers", "Plain", 9, WinPath("absent.ini").c_str()), 9u);
}

}  // namespace

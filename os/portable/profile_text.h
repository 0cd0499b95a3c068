// The text of a profile (INI) file as lines, and the lookups and edits the
// profile calls make on it. No file access here: profile.cpp reads and
// replaces the files.
//
// Users edit these files by hand, so an edit keeps every byte of every line
// it does not own, line endings and a UTF-8 byte order mark included.
//
// The text is read as Windows reads it: a file that starts with the UTF-16LE
// byte order mark (a text editor's "Unicode") is UTF-16, and its lines are
// seen in the ANSI code page (Windows-1252) the calls of the A family use; a
// line ends at CR LF, LF or a lone CR. An edit writes back in the file's own
// encoding, and a new line takes the file's own line ending.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os::portable {

enum class ProfileEncoding { kBytes, kUtf16Le };

struct ProfileLine {
    std::string text;    // without its line ending, in the ANSI code page
    std::string ending;  // "\r\n", "\n", "\r", or "" for a last line that has none
    // A UTF-16 file's line (text and ending) as the file holds it, written back
    // unchanged while the line is not edited: decoding to ANSI loses what the
    // code page cannot show. Empty for new and edited lines, and in byte files.
    std::optional<std::string> original;
};

struct ProfileText {
    ProfileEncoding encoding = ProfileEncoding::kBytes;
    std::string byteOrderMark;  // kept as found, "" when the file has none
    std::vector<ProfileLine> lines;
    std::string strayByte;  // a UTF-16 file's odd last byte, kept at the end
};

ProfileText SplitProfile(std::string_view content);
std::string JoinProfile(const ProfileText& profile);

// The value of the first matching key in the first matching section (names
// compared case-insensitively), trimmed and with one pair of surrounding
// quotes removed; nothing when the section or key is missing.
std::optional<std::string> FindProfileValue(const ProfileText& profile, std::string_view section,
                                             std::string_view key);

// Sets section/key to value: replaces the value in place, or adds the key at
// the end of its section, or adds the section at the end of the file.
void SetProfileValue(ProfileText& profile, std::string_view section, std::string_view key, std::string_view value);

// The leading integer of a value, read as Windows reads it: leading spaces
// and control characters skipped (a quoted " 12" is 12), optional sign,
// then decimal digits, or after a lowercase prefix hexadecimal ("0x"), octal
// ("0o") or binary ("0b") digits; wraps to 32 bits; 0 when the value does not
// start with a number.
uint32_t ParseLeadingInteger(std::string_view value);

}  // namespace os::portable

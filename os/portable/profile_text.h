// The text of a profile (INI) file as lines, and the lookups and edits the
// profile calls make on it. No file access here: profile.cpp reads and
// replaces the files.
//
// Users edit these files by hand, so an edit keeps every byte of every line
// it does not own, line endings and a UTF-8 byte order mark included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os::portable {

struct ProfileLine {
    std::string text;    // without its line ending
    std::string ending;  // "\r\n", "\n", or "" for a last line that has none
};

struct ProfileText {
    std::string byteOrderMark;  // kept as found, "" when the file has none
    std::vector<ProfileLine> lines;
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

// The leading integer of a value, read as Windows reads it: optional sign,
// then decimal digits, or after a lowercase prefix hexadecimal ("0x"), octal
// ("0o") or binary ("0b") digits; wraps to 32 bits; 0 when the value does not
// start with a number.
uint32_t ParseLeadingInteger(std::string_view value);

}  // namespace os::portable

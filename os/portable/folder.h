// A folder as Windows' A functions see it, for the portable backend: every
// entry with its UTF-16 name, the ANSI name FindFirstFileA would give, and
// the 8.3 alias NTFS would keep for it, in NTFS's order. The search
// functions list from it, and the open functions find a name or an alias in
// it, so that whatever a listing gives opens what it listed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os::portable {

struct FolderEntry {
    std::string local;     // the name on the local file system (UTF-8 bytes)
    std::u16string wide;   // the name as NTFS would keep it
    std::u16string upper;  // wide in NTFS's upper case: the key of its order
    std::string ansi;      // the name in Windows-1252 with best fit, '?' for what it cannot hold
    std::string alias;     // the 8.3 alias, upper case; empty when the name is a valid 8.3 name itself
    bool regularFile = false;
};

// Every entry of a local folder but "." and "..", in NTFS's order, with
// aliases. Empty when the folder cannot be read.
std::vector<FolderEntry> ReadFolder(const std::string& localFolder);

// The entry an A function's name (Windows-1252) opens: the one whose name
// equals it as NTFS compares names, or else the one whose alias does; null
// for none.
const FolderEntry* FindEntry(const std::vector<FolderEntry>& entries, std::string_view ansiName);

// True when Windows would refuse a path part (ERROR_INVALID_NAME): it holds a
// wildcard or another character no Windows file name can have. A ':' passes:
// it names a drive or a file's stream there.
bool IsInvalidWindowsName(std::string_view ansiName);

// Windows wildcards over UTF-16 names: '*' any run of units, '?' one unit,
// letters compared through NTFS's upper case; "*.*" is every name.
bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name);

}  // namespace os::portable

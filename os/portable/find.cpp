// FindFirstFileA and friends for the portable backend. The folder is read
// once, when the search starts: matching names are collected and sorted in
// the order NTFS keeps them, so a list and whatever a caller cuts from it
// come out as on the users' machines, whatever the local file system does.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "os/portable/paths.h"
#include "os/portable/text.h"
#include "os/win32.h"

namespace os::portable {

namespace {

struct FindState {
    std::vector<std::string> names;
    size_t next = 0;
};

// --- matching names ---------------------------------------------------------

// Windows wildcards: '*' any run of characters, '?' one character, nothing
// else special (a '[' is just a '['), letters compared without case.
bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*") pattern = "*";  // on Windows this means every name, dotted or not
    size_t p = 0, n = 0;
    size_t starAt = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;  // let the last '*' swallow one more character
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The DOS alias Windows gives a name that is not a valid 8.3 name, as far as
// a pattern can see it: up to six characters of the base, "~1", and the
// first three characters of the last extension, upper case. Windows matches a
// pattern against the alias too, so "*.pxr" also finds "take.pxrold"
// (TAKE~1.PXR); the backend does the same, so that callers meet such names
// here as they do in the game.
bool IsShortNameCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > ' ' && u < 0x80 && std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

std::string AliasPart(std::string_view part, size_t maxLength) {
    std::string out;
    for (const char c : part) {
        if (out.size() == maxLength) break;
        if (c == ' ' || c == '.') continue;  // dropped
        out += IsShortNameCharacter(c) ? static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) : '_';
    }
    return out;
}

bool IsValidShortName(std::string_view name) {
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    if (dot != std::string_view::npos && extension.empty()) return false;
    return std::all_of(base.begin(), base.end(), IsShortNameCharacter) &&
           std::all_of(extension.begin(), extension.end(), IsShortNameCharacter);
}

std::string ShortAlias(std::string_view name) {
    const size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && dot > 0;
    std::string alias = AliasPart(hasExtension ? name.substr(0, dot) : name, 6) + "~1";
    const std::string extension = hasExtension ? AliasPart(name.substr(dot + 1), 3) : std::string();
    if (!extension.empty()) alias += "." + extension;
    return alias;
}

bool MatchesLongOrShortName(std::string_view pattern, std::string_view name) {
    if (MatchesWildcard(pattern, name)) return true;
    return !IsValidShortName(name) && MatchesWildcard(pattern, ShortAlias(name));
}

// --- listing a folder -------------------------------------------------------

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// NTFS keeps a folder's names in upper-case ordinal order: each character
// upper-cased, then compared as an unsigned number. So letters come before
// "[", "_" and "~", and names with characters beyond ASCII come last.
unsigned char UpperOrdinal(char c) {
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

bool NameBefore(const std::string& a, const std::string& b) {
    const auto upperLess = [](char x, char y) { return UpperOrdinal(x) < UpperOrdinal(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), upperLess)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), upperLess)) return false;
    // Names differing only in case cannot share an NTFS folder; here they
    // still get a fixed order.
    return a < b;
}

std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() >= kMaxPath || !MatchesLongOrShortName(pattern, name)) continue;
        if (IsRegularFile(folder + "/" + name)) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), NameBefore);
    return names;
}

// --- handing out names ------------------------------------------------------

bool CopyNextName(FindState& state, FindData* data) {
    if (state.next >= state.names.size()) return false;
    const std::string& name = state.names[state.next++];
    std::memcpy(data->cFileName, name.c_str(), name.size() + 1);  // listing kept it below kMaxPath
    return true;
}

}  // namespace

}  // namespace os::portable

namespace os {

FindHandle FindFirstFileA(const char* pattern, FindData* data) {
    if (pattern == nullptr || data == nullptr) return kInvalidFindHandle;
    const std::string local = portable::MapToLocal(pattern);
    const size_t slash = local.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : local.substr(0, slash));
    const std::string_view namePattern =
        slash == std::string::npos ? std::string_view(local) : std::string_view(local).substr(slash + 1);

    auto* state = new portable::FindState{portable::ListMatchingFiles(folder, namePattern)};
    if (!portable::CopyNextName(*state, data)) {
        delete state;
        return kInvalidFindHandle;
    }
    return state;
}

bool FindNextFileA(FindHandle handle, FindData* data) {
    if (handle == kInvalidFindHandle || data == nullptr) return false;
    return portable::CopyNextName(*static_cast<portable::FindState*>(handle), data);
}

void FindClose(FindHandle handle) { delete static_cast<portable::FindState*>(handle); }

}  // namespace os

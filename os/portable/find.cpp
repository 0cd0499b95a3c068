// FindFirstFileA and friends for the portable backend. The folder is read
// once, when the search starts: matching names are collected and sorted, so
// every run lists them in the same order whatever the file system does.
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

// --- listing a folder -------------------------------------------------------

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool NameBefore(const std::string& a, const std::string& b) {
    const auto lowerLess = [](char x, char y) { return LowerAscii(x) < LowerAscii(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lowerLess)) return false;
    return a < b;  // names differing only in case still get a fixed order
}

std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() >= kMaxPath || !MatchesWildcard(pattern, name)) continue;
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

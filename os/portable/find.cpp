// FindFirstFileA and friends for the portable backend, as Windows serves them
// on an NTFS disk of a western system. The folder is read once, when the
// search starts (folder.h): each name in Windows-1252 with best fit ("Café"
// as it is, "Ａ" as "A", "日本" as "??"), its 8.3 alias beside it, in NTFS's
// order of the UTF-16 names, so that a list and whatever a caller cuts from
// it come out as on the players' machines, whatever the local file system
// does. The pattern is matched against the name and the alias, as Windows
// matches it.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "os/portable/code_page.h"
#include "os/portable/folder.h"
#include "os/portable/paths.h"
#include "os/win32.h"

namespace os::portable {

namespace {

struct FoundName {
    std::string name, alias, local;  // local: the path on this file system
};

struct FindState {
    std::vector<FoundName> names;
    size_t next = 0;
};

// Windows matches a pattern against each name's 8.3 alias too, so "*.pxr"
// also finds "take.pxrold" (TAKE~1.PXR).
bool Matches(std::u16string_view pattern, const FolderEntry& e) {
    return MatchesWildcard(pattern, e.wide) ||
           (!e.alias.empty() && MatchesWildcard(pattern, Utf16FromAnsi(e.alias)));
}

std::vector<FoundName> ListMatchingFiles(const std::string& folder, std::string_view ansiPattern) {
    const std::u16string pattern = Utf16FromAnsi(ansiPattern);
    std::vector<FoundName> names;
    for (const FolderEntry& e : ReadFolder(folder)) {
        if (!e.regularFile || e.ansi.size() >= kMaxPath || !Matches(pattern, e)) continue;
        names.push_back({e.ansi, e.alias, folder + "/" + e.local});
    }
    return names;
}

// The inode number stands in for NTFS's creation time: both tell apart two
// files that nothing else does.
void CopyIdentity(const std::string& local, FindData* data) {
    struct stat info {};
    if (stat(local.c_str(), &info) != 0) info = {};
    data->creationTime = info.st_ino;
    data->lastWriteTime = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1'000'000'000u + info.st_mtim.tv_nsec;
    data->size = static_cast<uint64_t>(info.st_size);
}

bool CopyNextName(FindState& state, FindData* data) {
    if (state.next >= state.names.size()) return false;
    const FoundName& found = state.names[state.next++];
    std::memcpy(data->cFileName, found.name.c_str(), found.name.size() + 1);  // listing kept it below kMaxPath
    static_assert(sizeof data->cAlternateFileName > 12, "an alias has up to 12 characters");
    std::memcpy(data->cAlternateFileName, found.alias.c_str(), found.alias.size() + 1);
    CopyIdentity(found.local, data);
    return true;
}

}  // namespace

}  // namespace os::portable

namespace os {

FindHandle FindFirstFileA(const char* pattern, FindData* data) {
    if (pattern == nullptr || data == nullptr) return kInvalidFindHandle;
    // The folder is found as the open functions find one (case and aliases
    // do not matter); the name part stays a pattern.
    const std::string given = pattern;
    const size_t slash = given.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0                 ? "/"
                                                            : portable::ResolveLocal(given.substr(0, slash).c_str());
    const std::string_view namePattern =
        slash == std::string::npos ? std::string_view(given) : std::string_view(given).substr(slash + 1);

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

// Paths and plain file calls of the portable backend: everything a Windows
// caller names goes through MapToLocal, and what is opened through
// ResolveLocal, so that a name a search listed opens the file it listed.
#include "os/portable/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "os/port.h"
#include "os/portable/code_page.h"
#include "os/portable/file_writes.h"
#include "os/portable/folder.h"
#include "os/win32.h"

namespace os::portable {

namespace {

// The path's parts between slashes, the empty first part of an absolute
// path included.
std::vector<std::string> SplitParts(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool Exists(const std::string& local) {
    struct stat info {};
    return lstat(local.c_str(), &info) == 0;
}

}  // namespace

std::string MapToLocal(const char* path) {
    std::string local = path ? path : "";
    std::replace(local.begin(), local.end(), '\\', '/');
    // ASCII, nearly every path, is the same in both.
    if (std::all_of(local.begin(), local.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return local;
    return Utf8FromUtf16(Utf16FromAnsi(local));
}

std::string ResolveLocal(const char* path) {
    const std::string mapped = MapToLocal(path);
    if (mapped.empty() || Exists(mapped)) return mapped;  // the common case: the path as given
    std::string ansi = path;
    std::replace(ansi.begin(), ansi.end(), '\\', '/');
    const std::vector<std::string> parts = SplitParts(ansi);
    std::string resolved = parts[0].empty() ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty()) continue;
        const std::string local = MapToLocal(part.c_str());
        std::string next = Join(resolved, local);
        if (part != "." && part != ".." && !Exists(next)) {
            const std::vector<FolderEntry> entries = ReadFolder(resolved.empty() ? "." : resolved);
            const FolderEntry* found = FindEntry(entries, part);
            if (found == nullptr) {
                // Nothing by this name: the rest stays as given.
                for (size_t j = i + 1; j < parts.size(); ++j) next = Join(next, MapToLocal(parts[j].c_str()));
                return next;
            }
            next = Join(resolved, found->local);
        }
        resolved = next;
    }
    if (!ansi.empty() && ansi.back() == '/') resolved += '/';
    return resolved;
}

bool HasInvalidWindowsName(const char* path) {
    std::string ansi = path ? path : "";
    std::replace(ansi.begin(), ansi.end(), '\\', '/');
    for (const std::string& part : SplitParts(ansi))
        if (IsInvalidWindowsName(part)) return true;
    return false;
}

}  // namespace os::portable

// --- path mapping for callers outside the backend ---------------------------

namespace os::port {

void MapPath(const char* path, char* out, unsigned outSize) {
    if (out == nullptr || outSize == 0) return;
    const std::string local = portable::MapToLocal(path);
    const size_t length = std::min<size_t>(local.size(), outSize - 1);
    std::memcpy(out, local.data(), length);
    out[length] = '\0';
}

}  // namespace os::port

namespace os {

// --- current directory ------------------------------------------------------

uint32_t GetCurrentDirectoryA(uint32_t size, char* buffer) {
    // getcwd(nullptr, 0) allocates a buffer of the right size (glibc), so no
    // directory is too deep to report.
    const std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    if (!cwd) return 0;
    // In the ANSI code page, as Windows gives it: a folder it cannot spell
    // comes back with '?', and paths built on it open nothing, there as here.
    const std::string ansi = portable::AnsiFromUtf16(portable::Utf16FromUtf8(cwd.get()));
    const size_t length = ansi.size();
    if (buffer == nullptr || size <= length) return static_cast<uint32_t>(length + 1);  // size needed
    std::memcpy(buffer, ansi.c_str(), length + 1);
    return static_cast<uint32_t>(length);
}

// --- access checks and opening files ----------------------------------------

int _access(const char* path, int mode) {
    int how = 0;
    switch (mode) {
        case 0: how = F_OK; break;
        case 2: how = W_OK; break;
        case 4: how = R_OK; break;
        case 6: how = R_OK | W_OK; break;
        default: errno = EINVAL; return -1;  // the C runtime knows no other modes
    }
    // Windows refuses a name with a wildcard (the C runtime says EINVAL),
    // also where this file system has a file by that name.
    if (path == nullptr || portable::HasInvalidWindowsName(path)) {
        errno = EINVAL;
        return -1;
    }
    return access(portable::ResolveLocal(path).c_str(), how) == 0 ? 0 : -1;
}

std::FILE* OpenFile(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    if (portable::HasInvalidWindowsName(path)) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string local = portable::ResolveLocal(path);
    if (std::strpbrk(mode, "wa+") != nullptr) return portable::OpenForWriting(local, mode);
    return std::fopen(local.c_str(), mode);
}

}  // namespace os

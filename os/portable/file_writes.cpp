// Files written and renamed as Windows writes them (file_writes.h), and the
// full disk the tests ask for.
#include "os/portable/file_writes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "os/port.h"
#include "os/portable/paths.h"
#include "os/win32.h"

namespace os::portable {

namespace {

std::atomic<int> gWriteError{0};

std::string FolderOf(const std::string& local) {
    const size_t slash = local.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : local.substr(0, slash);
}

// No write bit at all: read-only for everyone, root included, as the
// read-only attribute and a folder the player may not write are on Windows.
bool IsReadOnly(const std::string& local) {
    struct stat info {};
    return stat(local.c_str(), &info) == 0 && (info.st_mode & 0222) == 0;
}

bool Exists(const std::string& local) {
    struct stat info {};
    return stat(local.c_str(), &info) == 0;
}

// A stream whose writes fail as on a full disk; the file under it is made.
ssize_t FailWrite(void*, const char*, size_t) {
    errno = gWriteError.load();
    return -1;
}

int CloseUnder(void* cookie) { return std::fclose(static_cast<std::FILE*>(cookie)); }

std::FILE* FullDiskStream(std::FILE* file) {
    const cookie_io_functions_t functions = {nullptr, FailWrite, nullptr, CloseUnder};
    std::FILE* stream = fopencookie(file, "w", functions);
    if (stream == nullptr) std::fclose(file);
    return stream;
}

bool IsWriteMode(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

// Hurries a file or a folder's entries to the disk.
void SyncPath(const std::string& local, int flags) {
    const int fd = open(local.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool MayWriteFile(const std::string& local) { return !IsReadOnly(FolderOf(local)) && !IsReadOnly(local); }

std::FILE* OpenForWriting(const std::string& local, const char* mode) {
    if (!MayWriteFile(local)) {
        errno = EACCES;
        return nullptr;
    }
    std::FILE* file = std::fopen(local.c_str(), mode);
    if (file == nullptr || gWriteError.load() == 0 || !IsWriteMode(mode)) return file;
    return FullDiskStream(file);
}

}  // namespace os::portable

namespace os::port {

void FailFileWrites(int error) { portable::gWriteError = error; }

}  // namespace os::port

namespace os {

bool MoveFileExA(const char* existing, const char* newName, uint32_t flags) {
    if (existing == nullptr || newName == nullptr) return false;
    if (portable::HasInvalidWindowsName(existing) || portable::HasInvalidWindowsName(newName)) return false;
    const std::string from = portable::ResolveLocal(existing);
    const std::string to = portable::ResolveLocal(newName);
    if (!portable::Exists(from)) return false;
    if (portable::Exists(to) && (flags & kMoveFileReplaceExisting) == 0) return false;
    // A read-only file may be renamed, not replaced.
    if (portable::IsReadOnly(portable::FolderOf(from)) || !portable::MayWriteFile(to)) return false;
    if (rename(from.c_str(), to.c_str()) != 0) return false;
    if ((flags & kMoveFileWriteThrough) != 0) {
        portable::SyncPath(to, 0);
        portable::SyncPath(portable::FolderOf(to), O_DIRECTORY);
    }
    return true;
}

bool DeleteFileA(const char* path) {
    if (path == nullptr || portable::HasInvalidWindowsName(path)) return false;
    const std::string local = portable::ResolveLocal(path);
    return portable::MayWriteFile(local) && unlink(local.c_str()) == 0;
}

}  // namespace os

// Paths and plain file calls of the portable backend: everything a Windows
// caller names with backslashes goes through MapToLocal first.
#include "os/portable/paths.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "os/port.h"
#include "os/win32.h"

namespace os::portable {

std::string MapToLocal(const char* path) {
    std::string local = path ? path : "";
    std::replace(local.begin(), local.end(), '\\', '/');
    return local;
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
    const size_t length = std::strlen(cwd.get());
    if (buffer == nullptr || size <= length) return static_cast<uint32_t>(length + 1);  // size needed
    std::memcpy(buffer, cwd.get(), length + 1);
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
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return access(portable::MapToLocal(path).c_str(), how) == 0 ? 0 : -1;
}

std::FILE* OpenFile(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    return std::fopen(portable::MapToLocal(path).c_str(), mode);
}

}  // namespace os

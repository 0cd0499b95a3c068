// The game build's os/ layer: thin forwarders to Windows itself. Where a bare
// Windows call would differ from the portable backend in a way a caller would
// trip over, the forwarder evens it out (noted at each place).
#include "os/win32.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace os {

static_assert(kMaxPath == MAX_PATH, "FindData must hold any name Windows returns");
static_assert(kMoveFileReplaceExisting == MOVEFILE_REPLACE_EXISTING && kMoveFileWriteThrough == MOVEFILE_WRITE_THROUGH);

// --- keyboard ---------------------------------------------------------------

int16_t GetKeyState(int virtualKey) { return static_cast<int16_t>(::GetKeyState(virtualKey)); }

// --- profile (INI) files ----------------------------------------------------

namespace {

// Windows looks for a bare file name ("camera.ini") in the Windows folder,
// not the current one; the portable backend (and every caller) means the
// current one.
std::string ProfilePath(const char* path) {
    const std::string given = path ? path : "";
    if (given.find_first_of("\\/:") != std::string::npos) return given;
    return ".\\" + given;
}

// With a null section or key Windows lists names instead of reading a value;
// callers here only ever read values, so they get the default.
uint32_t CopyDefault(const char* defaultValue, char* buffer, uint32_t size) {
    size_t length = defaultValue ? std::strlen(defaultValue) : 0;
    while (length > 0 && (defaultValue[length - 1] == ' ' || defaultValue[length - 1] == '\t')) --length;
    if (length > size - 1) length = size - 1;
    if (length > 0) std::memcpy(buffer, defaultValue, length);
    buffer[length] = '\0';
    return static_cast<uint32_t>(length);
}

}  // namespace

uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                                  uint32_t size, const char* path) {
    if (buffer == nullptr || size == 0) return 0;
    if (section == nullptr || key == nullptr) return CopyDefault(defaultValue, buffer, size);
    return ::GetPrivateProfileStringA(section, key, defaultValue, buffer, size, ProfilePath(path).c_str());
}

uint32_t GetPrivateProfileIntA(const char* section, const char* key, int defaultValue, const char* path) {
    if (section == nullptr || key == nullptr) return static_cast<uint32_t>(defaultValue);
    return ::GetPrivateProfileIntA(section, key, defaultValue, ProfilePath(path).c_str());
}

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* path) {
    // A null key or value would make Windows delete the section or the key.
    if (section == nullptr || key == nullptr || value == nullptr || path == nullptr) return false;
    return ::WritePrivateProfileStringA(section, key, value, ProfilePath(path).c_str()) != FALSE;
}

void BeginProfileWrites(const char*) {}

bool EndProfileWrites() { return true; }

// --- files ------------------------------------------------------------------

namespace {

// Folders match "*.ext" patterns on Windows too; the portable backend lists
// regular files only, and so do we.
bool NextFileEntry(HANDLE handle, WIN32_FIND_DATAA& found) {
    while ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (!::FindNextFileA(handle, &found)) return false;
    }
    return true;
}

void CopyName(const WIN32_FIND_DATAA& found, FindData* data) {
    std::memcpy(data->cFileName, found.cFileName, sizeof data->cFileName);
    data->cFileName[kMaxPath - 1] = '\0';
    static_assert(sizeof data->cAlternateFileName == sizeof found.cAlternateFileName);
    std::memcpy(data->cAlternateFileName, found.cAlternateFileName, sizeof data->cAlternateFileName);
    data->cAlternateFileName[sizeof data->cAlternateFileName - 1] = '\0';
    const auto time = [](const FILETIME& t) { return uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime; };
    data->creationTime = time(found.ftCreationTime);
    data->lastWriteTime = time(found.ftLastWriteTime);
    data->size = uint64_t{found.nFileSizeHigh} << 32 | found.nFileSizeLow;
}

}  // namespace

FindHandle FindFirstFileA(const char* pattern, FindData* data) {
    if (pattern == nullptr || data == nullptr) return kInvalidFindHandle;
    WIN32_FIND_DATAA found{};
    const HANDLE handle = ::FindFirstFileA(pattern, &found);
    if (handle == INVALID_HANDLE_VALUE) return kInvalidFindHandle;
    if (!NextFileEntry(handle, found)) {
        ::FindClose(handle);
        return kInvalidFindHandle;
    }
    CopyName(found, data);
    return handle;
}

bool FindNextFileA(FindHandle handle, FindData* data) {
    if (handle == kInvalidFindHandle || data == nullptr) return false;
    WIN32_FIND_DATAA found{};
    if (!::FindNextFileA(handle, &found) || !NextFileEntry(handle, found)) return false;
    CopyName(found, data);
    return true;
}

void FindClose(FindHandle handle) {
    if (handle != kInvalidFindHandle) ::FindClose(handle);
}

int _access(const char* path, int mode) { return path ? ::_access(path, mode) : -1; }

uint32_t GetCurrentDirectoryA(uint32_t size, char* buffer) { return ::GetCurrentDirectoryA(size, buffer); }

std::FILE* OpenFile(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    return std::fopen(path, mode);
}

bool MoveFileExA(const char* existing, const char* newName, uint32_t flags) {
    if (existing == nullptr || newName == nullptr) return false;
    return ::MoveFileExA(existing, newName, flags) != FALSE;
}

bool DeleteFileA(const char* path) { return path != nullptr && ::DeleteFileA(path) != FALSE; }

// --- memory -----------------------------------------------------------------

bool VirtualProtect(void* address, size_t size, uint32_t newProtection, uint32_t* oldProtection) {
    if (oldProtection == nullptr) return false;
    DWORD old = 0;
    if (!::VirtualProtect(address, size, newProtection, &old)) return false;
    *oldProtection = old;
    return true;
}

}  // namespace os

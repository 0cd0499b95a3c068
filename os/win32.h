// The Win32 subset both deliverables use. The game build calls Windows itself;
// on Linux a portable backend (a shared library, so that the whole process sees
// one keyboard) stands in with the same behaviour.
//
// Paths are written the Windows way, with backslashes; the portable backend maps
// them onto the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace os {

// --- keyboard ---------------------------------------------------------------

// Windows' GetKeyState: high byte 0xFF while the key is held, low bit the
// toggle state (Caps Lock and the like).
int16_t GetKeyState(int virtualKey);

// --- profile (INI) files ----------------------------------------------------

// Windows' GetPrivateProfileStringA for one key: the value (trimmed, one pair of
// surrounding quotes removed) or the default, cut to size - 1 characters;
// returns the number of characters copied.
uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                                  uint32_t size, const char* path);

// Windows' GetPrivateProfileIntA: the value's leading integer, or the default
// when the key is missing.
uint32_t GetPrivateProfileIntA(const char* section, const char* key, int defaultValue, const char* path);

// Windows' WritePrivateProfileStringA for one key (value not null): creates the
// file and the section when missing, replaces the value in place, appends new
// keys at the end of their section, keeps every other line. The file is
// replaced atomically. Returns false when nothing could be written.
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* path);

// A run of writes to one file, replaced once: between BeginProfileWrites(path)
// and EndProfileWrites() the writes to that file edit a copy in memory (reads
// see it), and the end replaces the file with it atomically, so that the old
// file or the whole new one is on disk, never a part of the run. On Windows
// both do nothing: its writes are cheap, and each stands alone as before.
// EndProfileWrites returns false when the file could not be written.
void BeginProfileWrites(const char* path);
bool EndProfileWrites();

// --- files ------------------------------------------------------------------

inline constexpr size_t kMaxPath = 260;

struct FindData {
    // The name in the ANSI code page, with best fit: a name it cannot hold
    // comes with '?' ("日本.pxr" is "??.pxr") or as another name ("Ａ.pxr"
    // is "A.pxr"), and does not open the file.
    char cFileName[kMaxPath];
    // The 8.3 alias, which always opens the file; empty when the name is an
    // 8.3 name itself, and on disks that keep no aliases (Windows makes none
    // on disks other than the system's since Windows 8).
    char cAlternateFileName[14];
    // What tells this file from another where the names do not: its
    // creation and last write times (Windows' FILETIME; the portable backend
    // gives the inode number and the modification time) and its size.
    uint64_t creationTime;
    uint64_t lastWriteTime;
    uint64_t size;
};

using FindHandle = void*;
inline FindHandle const kInvalidFindHandle = nullptr;

// Windows' FindFirstFileA / FindNextFileA / FindClose for a "folder\*.ext"
// pattern: regular files only, matched case-insensitively against the name
// and the alias, in NTFS's order (upper-cased UTF-16).
FindHandle FindFirstFileA(const char* pattern, FindData* data);
bool FindNextFileA(FindHandle handle, FindData* data);
void FindClose(FindHandle handle);

// The C runtime's _access: 0 when the path exists (mode 0) or grants the
// access asked for, -1 otherwise.
int _access(const char* path, int mode);

// Windows' GetCurrentDirectoryA: the length written, or the size needed
// (including the terminator) when the buffer is too small, or 0 on failure.
uint32_t GetCurrentDirectoryA(uint32_t size, char* buffer);

// Opens a file with fopen after mapping the path; the standard library call
// for everything else. A path takes names and 8.3 aliases as a search gives
// them, in the ANSI code page. Writing into a read-only folder or file is
// refused, as Windows refuses a user it does not let write there.
std::FILE* OpenFile(const char* path, const char* mode);

// Windows' MoveFileExA: renames `existing` to `newName`. With
// kMoveFileReplaceExisting a file by that name is replaced in one step (the
// disk holds the old file or the new one, never neither); with
// kMoveFileWriteThrough the call returns once the rename is on the disk.
// False, both files as they were, when it cannot (a read-only folder or
// file, a file there without kMoveFileReplaceExisting).
inline constexpr uint32_t kMoveFileReplaceExisting = 0x1;
inline constexpr uint32_t kMoveFileWriteThrough = 0x8;
bool MoveFileExA(const char* existing, const char* newName, uint32_t flags);

// Windows' DeleteFileA: false when there is no such file or it cannot go.
bool DeleteFileA(const char* path);

// --- memory -----------------------------------------------------------------

inline constexpr uint32_t kPageExecuteReadWrite = 0x40;

// Windows' VirtualProtect: false (and nothing changed) when the range cannot be
// given the protection.
bool VirtualProtect(void* address, size_t size, uint32_t newProtection, uint32_t* oldProtection);

}  // namespace os

// Controls of the portable backend that only the simulated host and tests use:
// the keyboard that GetKeyState reports, and a disk that fails under the
// profile writes.
#pragma once

#include <string>

namespace os::port {

// Holds or releases a virtual key. Pressing a toggle key (Caps Lock, Num Lock,
// Scroll Lock) flips its toggle state, as on Windows.
void SetKeyDown(int virtualKey, bool down);

// Releases every key and clears every toggle state.
void ResetKeyboard();

// Makes the file-system calls of the coming profile writes fail with `error`,
// as a failing or full disk would: every call after the first `calls` ones
// (0: from the next one on), until cleared with a negative count. The calls
// are those that replace the file: creating the temporary file, setting its
// mode, each write, flushing, closing, renaming.
void FailProfileWriteCalls(int calls, int error);

// True once a call has been made to fail since FailProfileWriteCalls.
bool ProfileWriteCallFailed();

// Keeps the profile calls' files in memory instead of on disk (false: the
// file system again). The fuzz target runs millions of inputs, and a file
// written and flushed for each would hold it to a few hundred a second; the
// tests use the real files.
void KeepProfileFilesInMemory(bool inMemory);
// A file kept in memory, by its local path ("CLEO/Pelorix.cfg" for
// "CLEO\Pelorix.cfg"): set it before the calls, read it after.
std::string& ProfileFileInMemory(const std::string& localPath);

// Makes the writes to every file OpenFile opens for writing from now on
// fail with `error` (ENOSPC: a full disk), until called with 0. The file is
// made, as on a full disk, and stays empty.
void FailFileWrites(int error);

// Makes the disk keep 8.3 aliases (the default) or not, as Windows makes
// none on disks other than the system's since Windows 8: searches then give
// no alias, and only names open files.
void KeepShortNames(bool keep);

// Maps a Windows-style path ("C:\dir\file" is not supported; "\dir\file" and
// "dir\file" are) to the local file system: backslashes become slashes.
void MapPath(const char* path, char* out, unsigned outSize);

}  // namespace os::port

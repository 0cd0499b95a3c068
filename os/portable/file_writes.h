// Writing files in the portable backend as Windows lets a player write them:
// a read-only folder or file refuses writes also to root, whom the local file
// system would let through, and a test can make the disk full.
#pragma once

#include <cstdio>
#include <string>

namespace os::portable {

// Whether a file may be made or replaced at the local path: its folder and,
// when it exists, the file itself are writable.
bool MayWriteFile(const std::string& local);

// fopen of a local path for writing, refused (errno EACCES) where
// MayWriteFile says no, and failing every write while FailFileWrites is set.
std::FILE* OpenForWriting(const std::string& local, const char* mode);

}  // namespace os::portable

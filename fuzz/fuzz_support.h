// What the fuzz targets share: a check that holds in every build (assert is
// gone under NDEBUG), a scratch folder for readers that only take a path, and
// a record of what an expensive check has already passed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Aborts with the failed condition, so libFuzzer keeps the input and the
// replay test fails.
#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

namespace fuzz {

// A folder of this process's own, in memory when /dev/shm is there (a file is
// written for every input), removed when the process ends.
const std::string& ScratchFolder();

// One file in ScratchFolder() that every input is written to, for readers that
// only take a path and only read. It is created once and kept open: each input
// is written over it and the file cut to its length, two calls where making
// the folders, removing, creating and closing the file took seven or more.
class ScratchFile {
public:
    // Makes relativePath's folders and the file.
    explicit ScratchFile(const std::string& relativePath);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Makes the bytes the file's whole content.
    void Write(const uint8_t* data, size_t size) const;

    // The file's local path.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_;
};

// The whole content of a local file; empty when it cannot be read.
std::string ReadLocalFile(const std::string& path);

// True when these exact bytes were recorded before; records them otherwise.
// A check that depends on nothing but the bytes (the .pxr targets' dump then
// build, which is most of their time) runs once for each different file:
// mutations give the same file again and again (half of the sound files the
// loader target sees, and most of what pxr build makes from the authors'
// forms, which differ only where the output does not). Keyed on a 64-bit hash
// and the length; the record is forgotten at a million entries (about 40 MB).
bool SeenBefore(std::string_view bytes);

}  // namespace fuzz

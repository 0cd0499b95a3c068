// What the fuzz targets share: a check that holds in every build (assert is
// gone under NDEBUG) and a scratch folder for readers that only take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// Writes the bytes to ScratchFolder()/relativePath (its folders made first)
// and returns the file's local path.
std::string WriteScratchFile(const std::string& relativePath, const uint8_t* data, size_t size);

// The whole content of a local file; empty when it cannot be read.
std::string ReadLocalFile(const std::string& path);

}  // namespace fuzz

// Whole files in and out of the animation folder, through the os layer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kLargestPathFileRead = 64u << 20;  // bytes: a path file or a track opened as a path

// "<game dir>\CLEO\Pelorix\<name>" into `out`; false when it does not fit
// (or there is no game directory).
bool AnimationFolderPath(const std::string& name, std::string& out);

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path`, so that the disk holds the old file or the whole new one. False,
// the old file as it was and no temporary file left, when any step fails
// (a read-only folder or file, a full disk).
bool WriteFileWhole(const std::string& path, std::string_view bytes);

// The file's bytes; false when it cannot be read or is larger than `most`.
bool ReadFileWhole(const std::string& path, std::string& bytes, size_t most = kLargestPathFileRead);

bool FileExists(const std::string& path);

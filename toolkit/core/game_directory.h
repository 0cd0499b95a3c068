// The game directory: the process's current directory when the toolkit was
// loaded. Font files are found under it.
#pragma once

#include <cstddef>

inline constexpr size_t kGameDirectorySize = 500;

// Reads the current directory as the game directory. The library does it once,
// when it is loaded; in-process tests again after changing directory.
void TakeGameDirectory();

// The game directory, without a trailing separator; empty when it could not be read.
const char* GameDirectory();

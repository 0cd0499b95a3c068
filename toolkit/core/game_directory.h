// The game directory: the process's current directory when the toolkit was
// loaded. Font files are found under it.
#pragma once

#include <cstddef>
#include <initializer_list>

inline constexpr size_t kGameDirectorySize = 500;

// Reads the current directory as the game directory. The library does it once,
// when it is loaded; in-process tests again after changing directory.
void TakeGameDirectory();

// out = the game directory + parts. False, with out emptied, when there is no
// game directory (a path from the drive's root would name someone else's file)
// or the path does not fit in outSize characters.
bool JoinGamePath(char* out, size_t outSize, std::initializer_list<const char*> parts);

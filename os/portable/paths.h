// Windows-style paths onto the local file system, for the portable backend.
// A caller names files as Windows' A functions take them: backslashes, and
// Windows-1252 bytes (the ANSI code page of the players' systems); the local
// file system keeps UTF-8.
#pragma once

#include <string>

namespace os::portable {

// Backslashes become slashes and Windows-1252 becomes UTF-8 ("Caf\xE9" is
// "Café"); a null path maps to the empty path. ASCII paths come out as they
// went in.
std::string MapToLocal(const char* path);

// MapToLocal, and where that names nothing, each part of the path found as
// Windows finds it: by its name without regard to case, or by its 8.3 alias
// (folder.h). A part found in neither way is kept as mapped, so a file about
// to be made gets the name it was given.
std::string ResolveLocal(const char* path);

// True when some part of the path is a name Windows refuses (a wildcard ...).
bool HasInvalidWindowsName(const char* path);

}  // namespace os::portable

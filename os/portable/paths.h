// Windows-style paths onto the local file system, for the portable backend.
#pragma once

#include <string>

namespace os::portable {

// Backslashes become slashes; a null path maps to the empty path.
std::string MapToLocal(const char* path);

}  // namespace os::portable

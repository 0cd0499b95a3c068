// Paths in the plug-in's fixed buffers: a path that does not fit is never cut,
// it is not used at all.
#pragma once

#include <cstddef>

// out = folder + name. False, with out emptied, when folder is empty or the
// whole path does not fit in outSize characters (terminator included).
// out may be folder itself.
bool JoinPath(char* out, size_t outSize, const char* folder, const char* name);

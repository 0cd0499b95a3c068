// Paths built in the toolkit's fixed buffers: a path that does not fit is
// never cut (a cut path names another file), it is not built at all.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>

// out = the parts one after another. False, with out emptied, when they do not
// fit in outSize characters (terminator included).
inline bool JoinText(char* out, size_t outSize, std::initializer_list<const char*> parts) {
    size_t used = 0;
    for (const char* part : parts) {
        const size_t length = std::strlen(part);
        if (used + length >= outSize) {
            out[0] = '\0';
            return false;
        }
        std::memcpy(out + used, part, length);
        used += length;
    }
    out[used] = '\0';
    return true;
}

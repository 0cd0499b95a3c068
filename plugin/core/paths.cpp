/*
 * Joins two strings in a fixed buffer, refusing beforehand a result that would not fit with its
 * terminator.
 */
#include "core/paths.h"

#include <cstring>

bool JoinPath(char* out, size_t outSize, const char* folder, const char* name) {
    const size_t folderLength = std::strlen(folder);
    const size_t nameLength = std::strlen(name);
    if (folderLength == 0 || folderLength + nameLength >= outSize) {
        out[0] = '\0';
        return false;
    }
    // memmove, because out and folder may be the same memory.
    std::memmove(out, folder, folderLength);
    std::memcpy(out + folderLength, name, nameLength + 1);
    return true;
}

// Heap copies of the texts widgets show: widgets own their copies and free
// them when they are replaced or destroyed.
#pragma once

#include <cstdlib>
#include <cstring>

// A heap copy of text, freed with std::free; null stays null.
inline char* CopyText(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) std::memcpy(copy, text, length + 1);
    return copy;
}

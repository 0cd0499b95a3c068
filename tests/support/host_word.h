// Some host words lie at odd addresses (the field-of-view override): tests read
// and write them bytewise, as the plug-in does.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t LoadHostWord(const void* at) {
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline void StoreHostWord(void* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

// Little-endian fields for the hand-made files of the texture tests.
#pragma once

#include <cstdint>
#include <vector>

inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

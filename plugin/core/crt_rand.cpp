#include "core/crt_rand.h"

#if defined(_WIN32)
#include <cstdlib>

int CrtRand() { return std::rand(); }
uint32_t CrtRandState() { return 0; }
void SetCrtRandState(uint32_t) {}

#else

namespace {
uint32_t gState = 1;  // an unseeded runtime starts from 1
}

// The Windows runtime's linear congruential generator.
int CrtRand() {
    gState = gState * 214013u + 2531011u;
    return static_cast<int>((gState >> 16) & 0x7FFF);
}
uint32_t CrtRandState() { return gState; }
void SetCrtRandState(uint32_t state) { gState = state; }

#endif

// The C runtime's rand(), 0..32767, never seeded by us. In the game that is the
// runtime's own; elsewhere the same generator is reproduced, since the host C
// library's rand() has another range.
#pragma once

#include <cstdint>

int CrtRand();

// The generator's state, for tests on the simulated host.
uint32_t CrtRandState();
void SetCrtRandState(uint32_t state);

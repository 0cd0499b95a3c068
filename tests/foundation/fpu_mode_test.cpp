// The floating-point modes a callback holds, on this machine's own x87 and
// SSE: whatever modes the caller has, the arithmetic inside rounds as the
// Linux build's does, and the caller's modes come back afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "common/fpu_mode.h"

#if defined(__SSE__) && (defined(__i386__) || defined(__x86_64__))

namespace {

uint16_t ControlWordNow() {
    uint16_t word;
    __asm__ volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}
void SetControlWordNow(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word) : "memory"); }
uint32_t MxcsrNow() {
    uint32_t value;
    __asm__ volatile("stmxcsr %0" : "=m"(value) : : "memory");
    return value;
}
void SetMxcsrNow(uint32_t value) { __asm__ volatile("ldmxcsr %0" : : "m"(value) : "memory"); }

uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Read at run time, so that the compiler computes nothing in advance.
volatile float gOne = 1, gThree = 3, gHalf = 0.5f;
volatile float gSmallestNormal = 1.17549435e-38f;  // 2^-126

}  // namespace

TEST(FpuModeScope, HoldsItsOwnModesAndGivesTheCallersBack) {
    const struct {
        const char* caller;
        uint16_t controlWord;
        uint32_t mxcsr;
    } cases[] = {
        {"a Direct3D 9 game's thread", 0x007F, 0x1F80},
        {"a Windows thread, SSE rounding toward zero", 0x027F, 0x7F80},
        {"SSE rounding down, the inexact flag raised", 0x037F, 0x3F80 | 0x20},
        {"SSE rounding up", 0x007F, 0x5F80},
        {"flush-to-zero and denormals-are-zero", 0x027F, 0x9FC0},
    };
    const uint16_t ownControlWord = ControlWordNow();
    const uint32_t ownMxcsr = MxcsrNow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caller);
        SetControlWordNow(c.controlWord);
        SetMxcsrNow(c.mxcsr);
        uint16_t insideControlWord = 0;
        uint32_t insideMxcsr = 0, third = 0, minusThird = 0, denormal = 0;
        bool extendedThird = false;
        {
            const FpuModeScope scope;
            insideControlWord = ControlWordNow();
            insideMxcsr = MxcsrNow();
            third = FloatBits(gOne / gThree);
            minusThird = FloatBits(-gOne / gThree);
            denormal = FloatBits(gSmallestNormal * gHalf);
            // At 64-bit precision 1/3 holds more than a float's 24 bits.
            const long double x87Third = static_cast<long double>(gOne) / gThree;
            extendedThird = x87Third != static_cast<long double>(static_cast<float>(x87Third));
        }
        const uint16_t afterControlWord = ControlWordNow();
        const uint32_t afterMxcsr = MxcsrNow();
        SetControlWordNow(ownControlWord);
        SetMxcsrNow(ownMxcsr);

        EXPECT_EQ(insideControlWord, 0x037F);
        EXPECT_EQ(insideMxcsr & ~kMxcsrFlags, 0x1F80u);
        // 1/3 is 1.0101...01|0101... x 2^-2 in single precision: the part cut
        // off is above half an ulp, so to nearest rounds the magnitude up.
        EXPECT_EQ(third, 0x3EAAAAABu);
        EXPECT_EQ(minusThird, 0xBEAAAAABu);
        EXPECT_EQ(denormal, 0x00400000u);  // 2^-127 kept, not flushed to zero
        EXPECT_TRUE(extendedThird);

        EXPECT_EQ(afterControlWord, c.controlWord);
        // A caller in another SSE mode gets its MXCSR back exactly, flags and
        // all; one in ours keeps its mode, with the flags our arithmetic raised.
        if ((c.mxcsr & ~kMxcsrFlags) != kOwnMxcsr) EXPECT_EQ(afterMxcsr, c.mxcsr);
        else EXPECT_EQ(afterMxcsr & ~kMxcsrFlags, c.mxcsr & ~kMxcsrFlags);
    }
}

#endif

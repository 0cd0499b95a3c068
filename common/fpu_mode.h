// The x87 mode our arithmetic is written for, held while the game calls us.
//
// The game's main thread runs with whatever x87 mode the game chose: a
// Direct3D 9 game that does not ask to keep it computes at 24-bit precision,
// and a Windows thread starts at 53 bits. Our extended-precision conversions
// and the C library's x87 code would round differently in each, so every
// callback the game makes into us sets the mode the Linux build runs with,
// and gives the game its own mode back on return.
#pragma once

#include <cstdint>

// 64-bit precision (long double is extended), round to nearest, every
// exception masked.
inline constexpr uint16_t kOwnFpuControlWord = 0x037F;

class FpuModeScope {
public:
    FpuModeScope() : saved_(Read()) {
        if (saved_ != kOwnFpuControlWord) Write(kOwnFpuControlWord);
    }
    ~FpuModeScope() {
        if (saved_ != kOwnFpuControlWord) Write(saved_);
    }
    FpuModeScope(const FpuModeScope&) = delete;
    FpuModeScope& operator=(const FpuModeScope&) = delete;

private:
    // "memory": no arithmetic of ours may move across a change of mode.
    // Without an x87 there is no mode to keep.
#if defined(__i386__) || defined(__x86_64__)
    static uint16_t Read() {
        uint16_t word;
        __asm__ volatile("fnstcw %0" : "=m"(word) : : "memory");
        return word;
    }
    static void Write(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word) : "memory"); }
#else
    static uint16_t Read() { return kOwnFpuControlWord; }
    static void Write(uint16_t) {}
#endif

    uint16_t saved_;
};

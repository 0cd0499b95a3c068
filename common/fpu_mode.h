// The floating-point modes our arithmetic is written for, held while the game
// calls us.
//
// The game's main thread runs with whatever modes the game chose: a Direct3D 9
// game that does not ask to keep the x87 mode computes at 24-bit precision, a
// Windows thread starts at 53 bits, and any module of the game may change the
// SSE rounding (msvcrt's _controlfp sets the x87's and SSE's together). Our
// extended-precision conversions, our SSE arithmetic and the C library's code
// would round differently in each, so every callback the game makes into us
// sets the modes the Linux build runs with, and gives the game its own back on
// return.
#pragma once

#include <cstdint>

// 64-bit precision (long double is extended), round to nearest, every
// exception masked.
inline constexpr uint16_t kOwnFpuControlWord = 0x037F;
// SSE: round to nearest, every exception masked, denormals kept (neither
// flush-to-zero nor denormals-are-zero).
inline constexpr uint32_t kOwnMxcsr = 0x1F80;
// MXCSR's sticky flags: what earlier arithmetic raised, not a mode. A caller
// whose mode is ours keeps its flags, and ours join them, as after any call
// into a library; only a caller in another mode pays for the write.
inline constexpr uint32_t kMxcsrFlags = 0x003F;

// The arithmetic a scope guards belongs in a function the scope's holder
// calls, marked so: the compiler moves arithmetic on registers across the
// mode changes (which are only memory barriers to it), and a value computed
// from the arguments, or returned, would otherwise be rounded in the
// caller's modes. A call is never moved across them.
#define PX_OUTSIDE_SCOPE [[gnu::noinline]]

class FpuModeScope {
public:
    // A caller in our modes (the toolkit's own nested calls, the plug-in's
    // callbacks) pays two reads and one test on the way out.
    FpuModeScope()
        : savedControlWord_(ReadControlWord()),
          savedMxcsr_(ReadMxcsr()),
          otherMode_(savedControlWord_ != kOwnFpuControlWord || OtherSseMode()) {
        if (otherMode_) [[unlikely]] {
            if (savedControlWord_ != kOwnFpuControlWord) WriteControlWord(kOwnFpuControlWord);
            if (OtherSseMode()) WriteMxcsr(kOwnMxcsr);
        }
    }
    ~FpuModeScope() {
        if (otherMode_) [[unlikely]] {
            if (OtherSseMode()) WriteMxcsr(savedMxcsr_);
            if (savedControlWord_ != kOwnFpuControlWord) WriteControlWord(savedControlWord_);
        }
    }
    FpuModeScope(const FpuModeScope&) = delete;
    FpuModeScope& operator=(const FpuModeScope&) = delete;

private:
    bool OtherSseMode() const { return (savedMxcsr_ & ~kMxcsrFlags) != kOwnMxcsr; }

    // "memory": no arithmetic of ours may move across a change of mode.
    // Without an x87 there is no mode to keep, and without SSE no MXCSR.
#if defined(__i386__) || defined(__x86_64__)
    static uint16_t ReadControlWord() {
        uint16_t word;
        __asm__ volatile("fnstcw %0" : "=m"(word) : : "memory");
        return word;
    }
    static void WriteControlWord(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word) : "memory"); }
#else
    static uint16_t ReadControlWord() { return kOwnFpuControlWord; }
    static void WriteControlWord(uint16_t) {}
#endif
#if defined(__SSE__)
    static uint32_t ReadMxcsr() {
        uint32_t value;
        __asm__ volatile("stmxcsr %0" : "=m"(value) : : "memory");
        return value;
    }
    static void WriteMxcsr(uint32_t value) { __asm__ volatile("ldmxcsr %0" : : "m"(value) : "memory"); }
#else
    static uint32_t ReadMxcsr() { return kOwnMxcsr; }
    static void WriteMxcsr(uint32_t) {}
#endif

    uint16_t savedControlWord_;
    uint32_t savedMxcsr_;
    bool otherMode_;
};

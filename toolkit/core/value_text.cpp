// Slider values as text. Formatting a float costs more than the rest of a
// slider's frame, and a value seldom changes from one frame to the next, so
// the texts of recent values are kept and a value is formatted again only
// when its text has been pushed out. The text depends on nothing but the
// value's bits, so a kept text is always the one that would be written again.
#include "toolkit/core/value_text.h"

#include <cstdint>
#include <cstring>

#include "common/number_text.h"

namespace {

// A power of two, comfortably more than the sliders of a screen.
constexpr unsigned kSlots = 64;
constexpr unsigned kSlotBits = 6;
static_assert(1u << kSlotBits == kSlots);
// Room for any float with two decimals: a sign, 39 digits, the point and two more.
constexpr int kTextSize = 48;

struct KeptText {
    bool filled = false;
    uint32_t bits = 0;
    char text[kTextSize] = {};
};

KeptText gKept[kSlots];

uint32_t BitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Spreads nearby values (which differ in their low bits) over the slots.
unsigned SlotOf(uint32_t bits) { return (bits * 2654435761u) >> (32 - kSlotBits); }

}  // namespace

const char* ValueText(float value) {
    const uint32_t bits = BitsOf(value);
    KeptText& kept = gKept[SlotOf(bits)];
    if (!kept.filled || kept.bits != bits) {
        WriteFloatFixed2(value, kept.text, sizeof kept.text);
        kept.bits = bits;
        kept.filled = true;
    }
    return kept.text;
}

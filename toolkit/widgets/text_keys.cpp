// Free-text keys: virtual key codes to characters, United States layout.
#include "toolkit/widgets/text_keys.h"

#include "brisel/brisel.h"
#include "os/win32.h"

namespace {

constexpr int kSpaceKey = 0x20;
constexpr int kShiftKey = 0x10;
constexpr int kCapsLockKey = 0x14;
constexpr int kKeypadZero = 0x60;
constexpr int kKeypadNine = 0x69;
constexpr int kKeypadToCharacter = 0x30;  // keypad key code minus this is the digit's character
constexpr int kTopRowZero = 0x30;
constexpr int kTopRowNine = 0x39;
constexpr int kFirstLetter = 0x41;
constexpr int kLastLetter = 0x5A;
constexpr int kLetterToSmall = 0x20;  // a letter's key code is its capital; this much more is its small letter
constexpr int kFirstPunctuationKey = 0xB4;
constexpr int kLastPunctuationKey = 0xE5;

// The top-row digits 0 to 9 with Shift held.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

struct PunctuationKey {
    int key;
    char plain, shifted;
};
constexpr PunctuationKey kPunctuation[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'},  {0xBD, '-', '_'},
    {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'},  {0xDB, '[', '{'},
    {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
};

// Caps Lock is on: the low bit of its key state is its toggle.
bool IsCapsLockOn() { return (os::GetKeyState(kCapsLockKey) & 1) != 0; }

// A key of the punctuation range as a character; keys the layout table does
// not list give their own code.
unsigned char PunctuationCharacter(int key, bool shift) {
    for (const PunctuationKey& p : kPunctuation)
        if (p.key == key) return static_cast<unsigned char>(shift ? p.shifted : p.plain);
    return static_cast<unsigned char>(key);
}

}  // namespace

unsigned char GetPressedTextKey() {
    const bool shift = IsKeyDown(kShiftKey);
    if (IsKeyDown(kSpaceKey)) return ' ';
    for (int key = kKeypadZero; key <= kKeypadNine; ++key)
        if (IsKeyDown(key)) return static_cast<unsigned char>(key - kKeypadToCharacter);
    for (int key = kTopRowZero; key <= kTopRowNine; ++key)
        if (IsKeyDown(key))
            return static_cast<unsigned char>(shift ? kShiftedDigits[key - kTopRowZero] : key);
    for (int key = kFirstLetter; key <= kLastLetter; ++key)
        if (IsKeyDown(key)) {
            // Either one makes a capital; both together cancel out.
            const bool capital = IsCapsLockOn() != shift;
            return static_cast<unsigned char>(capital ? key : key + kLetterToSmall);
        }
    for (int key = kFirstPunctuationKey; key <= kLastPunctuationKey; ++key)
        if (IsKeyDown(key)) return PunctuationCharacter(key, shift);
    return 0;
}

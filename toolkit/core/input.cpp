// The host's mouse records and the input tests every widget shares.
#include "brisel/brisel.h"
#include "common/host_table.h"
#include "os/win32.h"

CMouseState* MouseState = Host().MouseState;
CMouseState* PrevMouseState = Host().PrevMouseState;
float* MouseSensitivity = Host().MouseSensitivity;

namespace {

// Key codes GetPressedNumKey looks at, in the order it tries them.
constexpr int kTopRowZero = 0x30;
constexpr int kTopRowNine = 0x39;
constexpr int kKeypadZero = 0x60;
constexpr int kKeypadNine = 0x69;
constexpr int kKeypadToCharacter = 0x30;  // keypad key code minus this is the digit's character
constexpr int kPeriodKey = 0xBE;
constexpr int kKeypadDecimalKey = 0x6E;
constexpr unsigned char kDecimalPoint = '.';

}  // namespace

bool IsMouseJustPressed() { return MouseState->lmb != 0 && PrevMouseState->lmb == 0; }

bool AreCoordsInRect(float x, float y, float left, float top, float right, float bottom) {
    return left <= x && x < right && top <= y && y < bottom;
}

bool IsKeyDown(int virtualKey) {
    // GetKeyState's value is negative (high byte 0xFF) while the key is held.
    return os::GetKeyState(virtualKey & 0xFF) < 0;
}

unsigned char GetPressedNumKey() {
    for (int key = kTopRowZero; key <= kTopRowNine; ++key)
        if (IsKeyDown(key)) return static_cast<unsigned char>(key);
    for (int key = kKeypadZero; key <= kKeypadNine; ++key)
        if (IsKeyDown(key)) return static_cast<unsigned char>(key - kKeypadToCharacter);
    if (IsKeyDown(kPeriodKey) || IsKeyDown(kKeypadDecimalKey)) return kDecimalPoint;
    return 0;
}

#include "settings/keys.h"

#include <cstdio>
#include <cstring>

#include "common/host_table.h"
#include "os/win32.h"

namespace {

char gKeyName[20];

// Keys held back from the actions until a frame finds them released, one
// bit a key code (the mouse's included).
constexpr int kKeyCodeCount = kWheelDown + 1;
uint32_t gHeldBack[(kKeyCodeCount + 31) / 32];
bool gTypingInField;

bool IsHeldBack(KeyCode code) { return code < kKeyCodeCount && (gHeldBack[code / 32] >> (code % 32) & 1u) != 0; }
void SetHeldBack(KeyCode code, bool held) {
    const uint32_t bit = 1u << (code % 32);
    gHeldBack[code / 32] = held ? (gHeldBack[code / 32] | bit) : (gHeldBack[code / 32] & ~bit);
}

bool IsVirtualKeyHeld(int code) {
    const auto state = static_cast<uint16_t>(os::GetKeyState(code));
    return (state >> 8) == 0xFF;
}

// The mouse controls are the first five flag bytes of the current mouse record.
bool IsMouseControlActive(int index) {
    const auto* flags = reinterpret_cast<const uint8_t*>(Host().MouseState);
    return flags[index] != 0;
}

struct KeyNameEntry {
    KeyCode code;
    const char* name;
};

// Names that replace the single character. The punctuation keys mix shifted
// and plain glyphs on purpose: that is how users know them from the binding
// buttons.
constexpr KeyNameEntry kKeyNames[] = {
    {1, "LMB"},        {2, "RMB"},         {4, "MMB"},      {8, "Backspace"}, {9, "Tab"},
    {13, "Enter"},     {16, "Shift"},      {17, "Ctrl"},    {18, "Alt"},      {19, "Pause"},
    {20, "CapsLock"},  {27, "Esc"},        {32, "Spacebar"}, {33, "PageUp"},  {34, "PageDown"},
    {35, "End"},       {36, "Home"},       {37, "Left"},    {38, "Up"},       {39, "Right"},
    {40, "Down"},      {44, "PrintScreen"}, {45, "Insert"}, {46, "Delete"},   {106, "Num *"},
    {107, "Num +"},    {109, "Num -"},     {110, "Num ."},  {111, "Num /"},   {186, ";"},
    {187, "="},        {188, "<"},         {189, "-"},      {190, ">"},       {191, "/"},
    {192, "~"},        {219, "["},         {220, "\\"},     {221, "]"},       {222, "\""},
};

constexpr const char* kMouseNames[] = {"LMB", "RMB", "MMB", "Scroll Up", "Scroll Down"};

// Names wider than a binding button's bar at its text size.
constexpr KeyNameEntry kShortNames[] = {
    {8, "Bksp"},   {20, "Caps"},  {32, "Space"},  {33, "PgUp"},       {34, "PgDn"},
    {44, "PrtSc"}, {kWheelUp, "Whl Up"}, {kWheelDown, "Whl Dn"},
};

}  // namespace

bool IsKeyHeld(KeyCode code) {
    if (code <= 255) return IsVirtualKeyHeld(code);
    if (code <= kWheelDown) return IsMouseControlActive(code - kMouseLeft);
    return false;
}

bool IsKeyPressed(KeyCode code) {
    if (code == 0 || IsHeldBack(code)) return false;
    if (gTypingInField && code <= 255) return false;
    return IsKeyHeld(code);
}

void HoldBackUntilReleased(KeyCode code) {
    if (code != 0 && code < kKeyCodeCount) SetHeldBack(code, true);
}

void ForgetHeldBackKeys() {
    for (uint32_t& word : gHeldBack) word = 0;
}

// A key typed into a field, or Enter that closed it, may still be down when
// the field lets go of the keyboard: it acts only after it has been up once,
// or the last digit of "20" on the keypad would save the camera position.
void SetTypingInField(bool typing) {
    gTypingInField = typing;
    if (!typing) return;
    for (int code = 1; code <= 255; ++code)
        if (IsVirtualKeyHeld(code)) SetHeldBack(static_cast<KeyCode>(code), true);
}

void UpdateHeldBackKey() {
    for (int code = 1; code < kKeyCodeCount; ++code)
        if (IsHeldBack(static_cast<KeyCode>(code)) && !IsKeyHeld(static_cast<KeyCode>(code)))
            SetHeldBack(static_cast<KeyCode>(code), false);
}

KeyCode GetPressedKey() {
    for (int code = 1; code <= 255; ++code)
        if (IsVirtualKeyHeld(code)) return static_cast<KeyCode>(code);
    for (int i = 0; i < 5; ++i)
        if (IsMouseControlActive(i)) return static_cast<KeyCode>(kMouseLeft + i);
    return 0;
}

const char* GetKeyLegend(KeyCode code) {
    for (const KeyNameEntry& entry : kShortNames) {
        if (entry.code == code) {
            std::snprintf(gKeyName, sizeof gKeyName, "%s", entry.name);
            return gKeyName;
        }
    }
    return GetKeyName(code);
}

const char* GetKeyName(KeyCode code) {
    if (code > kWheelDown) {
        gKeyName[0] = '\0';  // no such key: a hand-edited file at most
        return gKeyName;
    }
    if (code > 255) {
        std::snprintf(gKeyName, sizeof gKeyName, "%s", kMouseNames[code - kMouseLeft]);
        return gKeyName;
    }
    std::snprintf(gKeyName, sizeof gKeyName, "%c", code);
    if (code >= 96 && code <= 105) {
        std::snprintf(gKeyName, sizeof gKeyName, "Num %d", code - 96);
        return gKeyName;
    }
    if (code >= 112 && code <= 123) std::snprintf(gKeyName, sizeof gKeyName, "F%d", code - 111);
    for (const KeyNameEntry& entry : kKeyNames)
        if (entry.code == code) std::snprintf(gKeyName, sizeof gKeyName, "%s", entry.name);
    return gKeyName;
}

// Key codes: 1-255 Win32 virtual keys, 256-260 the mouse's left, right and
// middle buttons and wheel up and down, 0 unbound.
#pragma once

#include <cstdint>

using KeyCode = uint16_t;

inline constexpr KeyCode kMouseLeft = 256;
inline constexpr KeyCode kMouseRight = 257;
inline constexpr KeyCode kMouseMiddle = 258;
inline constexpr KeyCode kWheelUp = 259;
inline constexpr KeyCode kWheelDown = 260;

// True while the key is held now (read afresh on every call).
bool IsKeyHeld(KeyCode code);

// What the actions read: IsKeyHeld, except for a key the panels hold back. A
// key just bound by the prompt does nothing until it is released, and while a
// value field takes typing no keyboard key acts (the mouse's still do).
bool IsKeyPressed(KeyCode code);

// Holds the key back from the actions until a frame finds it released.
void HoldBackUntilReleased(KeyCode code);
// Lets go of every held-back key at once (a fresh load's state).
void ForgetHeldBackKeys();
// Whether a value field takes the keyboard, set once a frame. While it does,
// every keyboard key held is held back until released.
void SetTypingInField(bool typing);
// Once a frame, before any action reads a key: lets go of the held-back keys
// that are up.
void UpdateHeldBackKey();

// The lowest key code held now, or 0.
KeyCode GetPressedKey();

// The key's display name in a shared 20-byte buffer that the next call overwrites.
const char* GetKeyName(KeyCode code);

// The name as a binding button shows it: GetKeyName, with the names too long
// for the button cut short as keyboard legends do ("PrtSc", "PgDn"). The same
// buffer as GetKeyName.
const char* GetKeyLegend(KeyCode code);

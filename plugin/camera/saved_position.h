// One saved camera place in the settings file: keypad 0 saves, the keypad's
// decimal point brings it back.
#pragma once

inline constexpr int kSavePositionKey = 96;     // Num 0
inline constexpr int kRestorePositionKey = 110;  // Num .

// Saves and restores on every frame the keys are held.
void UpdateSavedPosition();

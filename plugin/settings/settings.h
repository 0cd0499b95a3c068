// The tuning values, switches and key bindings, mirrored in the settings file
// "<game dir>\CLEO\Pelorix.cfg".
#pragma once

#include <cstdint>

#include "settings/keys.h"

// Fields are named after their keys in the file; the declared order is fixed.
struct Settings {
    bool UseMouse;
    bool AttachRotation;
    bool AttachPosition;
    float Move;
    float Acceleration;
    float Rotation;
    float UpDown;
    float UpDown_Acceleration;
    float Mouse_Sens;
    float Mouse_Acceleration;
    float Mouse_Speed;
    float Zoom;
    float JiggleIntensity;
    float Shake;
    bool toggleLatch;  // Alt + toggle key seen held
    bool guiLatch;     // settings-window key seen held
    KeyCode toggleKey; // not stored: always the letter C
    KeyCode Forward;
    KeyCode Backward;
    KeyCode Left;
    KeyCode Right;
    KeyCode Up;
    KeyCode Down;
    KeyCode GUI;
    KeyCode AnimGUI;
    KeyCode MouseXPlus;   // "MouseX+"
    KeyCode MouseXMinus;  // "MouseX-"
    KeyCode MouseYPlus;   // "MouseY+"
    KeyCode MouseYMinus;  // "MouseY-"
    KeyCode ZoomPlus;     // "Zoom+"
    KeyCode ZoomMinus;    // "Zoom-"
    KeyCode ZoomReset;
    KeyCode Play;
    // Added with the path editor. A file written before them has none of
    // these lines: they read as their defaults, not as 0.
    KeyCode PathGUI;     // the "Camera Path" window
    KeyCode PathNode;    // a node where the free camera is
    KeyCode PathRecord;  // a take starts or ends
    bool LevelPlayback;  // tracks play from the camera's position and heading only
};

extern Settings gSettings;

inline constexpr KeyCode kToggleKey = 67;  // C, together with Alt

// The settings file's full path, rebuilt before every load and save; the saved
// camera position uses the one built last. Empty when the game directory did
// not fit, and then the file is treated as missing.
inline constexpr int kSettingsPathSize = 500;
extern char gSettingsPath[kSettingsPathSize];

// Shared buffer for formatted values (and the animation search pattern).
inline constexpr int kFormatBufferSize = 512;
extern char gFormatBuffer[kFormatBufferSize];

// Every default into the record (not the toggle key, not the latches).
void ResetSettings();
// File to record; creates the file with the defaults when it is missing.
void LoadSettings();
// Record to file, every key in table order.
void SaveSettings();

// A key binding of the settings file with its default, in file order.
struct DefaultKeyBinding {
    const char* key;  // "Forward", "MouseX+" ...
    KeyCode code;
};
// Writes up to `capacity` bindings into `out`; returns how many there are.
// For what documents the defaults (the player's readme is checked with it).
int GetDefaultKeyBindings(DefaultKeyBinding* out, int capacity);

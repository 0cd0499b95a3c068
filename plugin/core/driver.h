// The plug-in's spine: its entry, the frame and reset callbacks, the frame
// clock and the free-camera mode switch.
#pragma once

#include <cstdint>

struct DriverState {
    bool initDone;     // the first-frame initialisation ran since the last reset
    bool panelsBuilt;  // the windows exist (built once per process)
    bool active;       // free-camera mode is on
    int32_t frameDeltaMs;  // milliseconds between the last two frames
    uint32_t lastTimeMs;   // HostTimeMs at the last frame
    uint32_t frameCount;   // frame callbacks since load
};

inline constexpr int kGameDirectorySize = 500;

extern DriverState gDriver;
// The process's current directory at load: the game directory. Empty when it
// did not fit, and then no file under it is used.
extern char gGameDirectory[kGameDirectorySize];

// What DllMain does on process attach: takes the game directory and registers
// the two callbacks with the hook library. Returns 1.
int PluginAttach();

// Hook 1: the per-frame work.
void FrameCallback();

// Hook 2: the host was reset.
void ResetCallback();

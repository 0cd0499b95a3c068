// The two ways the sandbox runs the game: headless from a script with a fixed
// frame time, or in a window with real input and the real clock.
#pragma once

#include <cstdint>
#include <string>

#include "hostsim/gamehost/machine.h"

#include "script.h"

namespace sandbox {

struct RunOptions {
    std::string gameDirectory;  // absolute; becomes the current directory
    std::string pluginPath;
    std::string gameBuildDirectory;  // non-empty: the game build's DLLs on the emulated CPU instead
    uint16_t gameControlWord = gamehost::kGameThreadControlWord;  // the x87 mode the game build's hooks are called with
    uint32_t gameMxcsr = gamehost::kGameThreadMxcsr;              // and their SSE mode
    Script script;              // empty for a window without one
    std::string outDirectory;   // where screenshots go (absolute)
    std::string tracePath;      // CSV trace (absolute); empty: none
    int width = 1280;
    int height = 720;
    int fps = 60;               // headless frames per second
    int frames = 0;             // window: stop after this many frames; 0: when closed
    bool grabMouse = false;     // window: keep the pointer in the window, report raw movement
};

// Each returns the process's exit code; a failure is one line on stderr.
int RunHeadless(const RunOptions& options);
int RunWindow(const RunOptions& options);

// Milliseconds of frame `n` (from 1) at `fps`: the clock reads
// floor(n * 1000 / fps) after it, so 60 frames make exactly one second.
uint32_t FrameMilliseconds(int n, int fps);

}  // namespace sandbox

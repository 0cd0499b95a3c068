// The simulated game with the real plug-in: the game directory as the current
// directory, a fresh host, the plug-in library opened by path (as the game
// opens its plug-ins), and the input and frames that drive it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace sandbox {

// What one frame left for the trace.
struct FrameRecord {
    int frame = 0;
    uint32_t timeMs = 0;
    bool freeCamera = false;  // the plug-in ran its free-camera work this frame
    float position[3] = {};   // from HostCameraMatrix
    float direction[3] = {};  // its viewing direction (row 1)
    float fov = 0;            // what the host renders with
    uint8_t patch[2] = {};    // the camera patch site's two bytes
    int commands = 0;         // DrawCommands queued by the frame
    uint32_t drawHash = 0;    // FNV-1a of what they draw: each command's header and its vertices
};

class Game {
public:
    ~Game();

    // Runs the game build's DLLs from `directory` (Pelorix.asi, Brisel.fp) on
    // the emulated CPU in place of the Linux plug-in; before Start.
    // Its hooks are called with the x87 control word `hookControlWord` and
    // the MXCSR `hookMxcsr`, the game thread's modes.
    void UseGameBuild(const std::string& directory, uint16_t hookControlWord, uint32_t hookMxcsr) {
        gameBuild_ = directory;
        hookControlWord_ = hookControlWord;
        hookMxcsr_ = hookMxcsr;
    }

    // Makes `gameDirectory` current, starts a fresh host with the screen size,
    // and opens the plug-in. False with the reason in `error`.
    bool Start(const std::string& gameDirectory, const std::string& pluginPath, int width, int height,
               std::string& error);

    // Input, as the host's records and the Win32 key state receive it.
    void SetKey(int virtualKey, bool down);
    // Buttons 0 left, 1 right, 2 middle: the host's mouse record, and the key
    // state of the button's virtual key, as Windows reports it.
    void SetButton(int button, bool down);
    void MoveMouse(float dx, float dy);
    void TurnWheel(bool up);
    void ResetHost();
    void SetScreenSize(int width, int height);
    int ScreenWidth() const;
    int ScreenHeight() const;

    // One frame of `ms` milliseconds; what it left.
    FrameRecord Frame(uint32_t ms);
    const FrameRecord& Last() const { return last_; }
    // Why the game build's DLLs stopped running; empty while they run (and
    // always for the Linux plug-in).
    std::string Failure() const;

private:
    void* plugin_ = nullptr;
    std::string gameBuild_;
    uint16_t hookControlWord_ = 0;
    uint32_t hookMxcsr_ = 0;
    std::unordered_map<uint32_t, uint32_t> textureNumbers_;  // texture address -> order first drawn (DrawHash)
    bool gameBuildStarted_ = false;
    int frame_ = 0;
    FrameRecord last_;
};

// The trace: CSV with a header, one row per frame.
void WriteTraceHeader(std::FILE* out);
void WriteTraceRow(std::FILE* out, const FrameRecord& record);

// The summary line for a step: time, what happened, the camera the host
// renders with, and who owns it.
std::string SummaryLine(const FrameRecord& record, const std::string& what, int labelWidth = 34);

}  // namespace sandbox

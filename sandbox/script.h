// The headless script: input and observations at frame numbers. One command a
// line, after the frame or range it applies to; '#' starts a comment.
//
//   FRAMES key down|up KEY...     keys go down (up) before the frame
//   FRAMES key hold KEY...        held through the frames: down before the
//                                 first, up before the one after the last
//   FRAMES mouse DX DY            mouse movement reported by each frame
//                                 (pixels, DY positive upwards)
//   FRAMES button down|up|hold left|right|middle
//   FRAMES wheel up|down          one notch in each frame
//   FRAMES reset                  a host reset (hook 2) before the frame
//   FRAMES screen WIDTH HEIGHT    the screen size from this frame on
//   FRAMES screenshot FILE.png    a picture after the frame (over a range,
//                                 the frame number goes before ".png")
//   FRAMES print TEXT             a summary line on standard output
//   FRAME  end                    the run ends after this frame
//
// FRAMES is a frame number N (from 1) or a range N-M. Without "end" the run
// ends after the last frame the script names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

enum class ActionKind { KeyDown, KeyUp, MouseMove, ButtonDown, ButtonUp, Wheel, Reset, Screen, Screenshot, Print };

struct Action {
    int frame = 0;
    ActionKind kind = ActionKind::Print;
    int code = 0;            // key code; button 0 left, 1 right, 2 middle; wheel 1 up, 0 down; screen width
    int height = 0;          // screen height
    float dx = 0, dy = 0;    // mouse movement
    std::string text;        // screenshot file, print text
    int line = 0;
    bool endsHold = false;   // the release after a "hold": it does not lengthen the run
};

struct Script {
    std::vector<Action> actions;  // by frame, then in the order of the lines
    int lastFrame = 0;
    bool ends = false;            // an "end" line: the run stops after lastFrame, in a window too
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// Largest frame number a script may name.
inline constexpr int kMaxScriptFrame = 10'000'000;
// Most actions a script may expand to (a range makes one a frame), and most
// bytes of text they may carry (print texts, screenshot names).
inline constexpr size_t kMaxScriptActions = 1'000'000;
inline constexpr size_t kMaxScriptTextBytes = size_t{64} << 20;
// Largest screen side the host is given.
inline constexpr int kMaxScreenSide = 8192;

// Reads a script; false with the first error's line and message.
bool ParseScript(std::string_view text, Script& script, ScriptError& error);

}  // namespace sandbox

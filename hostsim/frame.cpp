// The hook library's stand-in (AddHook, the frame and the reset) and the input
// that each frame reports.
#include <vector>

#include "hostsim/internal.h"
#include "os/port.h"

namespace hostsim {

namespace {

void (*gHooks[3])() = {};
std::vector<DrawCommand> gLastFrame;
FrameRenderer gRenderer = nullptr;
void* gRendererContext = nullptr;

struct PendingMouse {
    float dx = 0, dy = 0;
    bool buttons[3] = {};
    bool wheelUp = false, wheelDown = false;
} gPending;

// The current mouse record becomes the previous one, and the input gathered
// since the last frame becomes current.
void TurnOverMouse() {
    HostData& img = Image();
    img.prevMouse = img.mouse;
    CMouseState next{};
    next.lmb = gPending.buttons[0];
    next.rmb = gPending.buttons[1];
    next.mmb = gPending.buttons[2];
    next.wheelUp = gPending.wheelUp;
    next.wheelDown = gPending.wheelDown;
    next.x = gPending.dx;
    next.y = gPending.dy;
    img.mouse = next;
    gPending.dx = gPending.dy = 0;
    gPending.wheelUp = gPending.wheelDown = false;
}

// The renderer's part: keep what was queued, draw it, then empty the queue.
void TakeQueue() {
    DrawQueueRoot& root = Image().drawQueue;
    const DrawCommand* commands = root.commands.As<DrawCommand>();
    const int count = root.count < 0 ? 0 : (root.count > kDrawQueueCapacity ? kDrawQueueCapacity : root.count);
    gLastFrame.assign(commands, commands + count);
    if (gRenderer != nullptr) gRenderer(commands, count, gRendererContext);
    root.count = 0;
}

}  // namespace

void ResetHooks() {
    gHooks[1] = gHooks[2] = nullptr;
    gLastFrame.clear();
    gPending = {};
}

void Frame(uint32_t ms) {
    Image().timeMs += ms;
    StepWorld(ms);
    TurnOverMouse();
    if (gHooks[1] != nullptr) gHooks[1]();
    TakeQueue();
}

void RunFor(uint32_t totalMs, uint32_t ms) {
    for (uint32_t t = 0; t + ms <= totalMs; t += ms) Frame(ms);
}

void Reset() {
    if (gHooks[2] != nullptr) gHooks[2]();
}

const std::vector<DrawCommand>& LastFrameCommands() { return gLastFrame; }

void SetFrameRenderer(FrameRenderer renderer, void* context) {
    gRenderer = renderer;
    gRendererContext = context;
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

void SetKey(int virtualKey, bool down) { os::port::SetKeyDown(virtualKey, down); }
void ReleaseAllKeys() { os::port::ResetKeyboard(); }

void MoveMouse(float dx, float dy) {
    gPending.dx += dx;
    gPending.dy += dy;
}

void SetMouseButton(int button, bool down) {
    if (button >= 0 && button < 3) gPending.buttons[button] = down;
}

void TurnWheel(bool up) { (up ? gPending.wheelUp : gPending.wheelDown) = true; }

}  // namespace hostsim

extern "C" void AddHook(int hookId, void (*callback)()) {
    if (hookId == 1 || hookId == 2) hostsim::gHooks[hookId] = callback;
}

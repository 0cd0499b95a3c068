// The software cursor.
#include <cstdint>

#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "toolkit/core/draw.h"

namespace {

constexpr float kCentre = 512;
constexpr float kLayoutMax = 1024;
// Host mouse movement times sensitivity is scaled to layout units by this.
constexpr double kMovementScale = 500;
constexpr float kCursorSize = 30;  // height units, square
// The cursor is the bottom-right sixteenth by sixteenth of the atlas.
constexpr float kCursorUV = 0.9375f;

float Clamp(float value) { return value < 0 ? 0 : (value > kLayoutMax ? kLayoutMax : value); }

// One axis: the position moved by movement * sensitivity * 500, rounded to float once.
float Moved(float position, float movement) {
    return static_cast<float>(position + static_cast<double>(movement) * *MouseSensitivity * kMovementScale);
}

}  // namespace

GUIMouse::GUIMouse() : renderState(1), processState(1), texture(nullptr), x(kCentre), y(kCentre), prevX(0), prevY(0) {}

GUIMouse::GUIMouse(GUIStruct* gui) : GUIMouse() { texture = gui->texture; }

void GUIMouse::Reset(GUIStruct* gui) {
    renderState = 1;
    processState = 1;
    texture = gui->texture;
    x = kCentre;
    y = kCentre;
}

void GUIMouse::SetTexture(int textureObject) {
    // A host address passed as an int: its 32 bits, whatever the sign.
    texture = reinterpret_cast<HostTexture*>(static_cast<uintptr_t>(static_cast<uint32_t>(textureObject)));
}

void GUIMouse::Process() {
    const FpuModeScope ownMode;
    if (processState == 0 || renderState == 0) return;
    prevX = x;
    prevY = y;
    // The host's vertical movement is positive upwards; layout y runs down.
    x = Clamp(Moved(x, MouseState->x));
    y = Clamp(Moved(y, -MouseState->y));
}

void GUIMouse::Render() {
    const FpuModeScope ownMode;
    if (renderState != 1) return;
    const float left = PixelX(x);
    const float top = PixelY(y);
    const float right = left + PixelY(kCursorSize);
    const float bottom = PixelY(y + kCursorSize);
    QueueTexturedRect(texture, left, top, right, bottom, kCursorUV, kCursorUV, 1, 1);
}

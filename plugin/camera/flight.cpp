#include "camera/flight.h"

#include "camera/camera_state.h"
#include "common/host_table.h"
#include "panels/panel_state.h"
#include "settings/keys.h"
#include "settings/settings.h"

namespace {

// ---------------------------------------------------------------------------
// Keyboard look
// ---------------------------------------------------------------------------

// Ramps a rate toward +-limit at `accel` per frame (twice that while it still
// points the other way), or eases it back to 0 without input. False when
// there was nothing to do: no input and already at rest.
bool Ramp(int input, float accel, float limit, float& rate) {
    if (input > 0) {
        rate = rate < 0 ? rate + 2 * accel : rate + accel;
        if (rate > limit) rate = limit;
    } else if (input < 0) {
        rate = rate > 0 ? rate - 2 * accel : rate - accel;
        if (rate < -limit) rate = -limit;
    } else if (rate > 0) {
        rate -= accel;
        if (rate < 0) rate = 0;
    } else if (rate < 0) {
        rate += accel;
        if (rate > 0) rate = 0;
    } else {
        return false;
    }
    return true;
}

// One axis of keyboard look: the angle moves by the rate's share of the frame.
void TurnAxis(int input, float accel, float maxRate, float& rate, float& angle) {
    if (Ramp(input, accel, maxRate, rate)) angle += ScaleByFrameTime(rate);
}

void KeyboardLook() {
    const float accel = ScaleByFrameTime(gSettings.Mouse_Acceleration);
    const float maxRate = gSettings.Mouse_Speed;
    int horizontal = 0, vertical = 0;
    if (IsKeyPressed(gSettings.MouseXPlus)) --horizontal;
    if (IsKeyPressed(gSettings.MouseXMinus)) ++horizontal;
    if (IsKeyPressed(gSettings.MouseYPlus)) ++vertical;
    if (IsKeyPressed(gSettings.MouseYMinus)) --vertical;
    TurnAxis(horizontal, accel, maxRate, gCamera.yawRate, gCamera.angles[2]);
    TurnAxis(vertical, accel, maxRate, gCamera.pitchRate, gCamera.angles[0]);
}

// Mouse look turns by the mouse's movement directly, not by frame time.
void MouseLook() {
    const CMouseState& mouse = *Host().MouseState;
    gCamera.angles[2] = gCamera.angles[2] - mouse.x * gSettings.Mouse_Sens / 2;
    gCamera.angles[0] = gCamera.angles[0] + mouse.y * gSettings.Mouse_Sens / 2;
}

// ---------------------------------------------------------------------------
// Speeds
// ---------------------------------------------------------------------------

// Vertical speed: Up wins over Down; with neither it eases back to 0.
void UpdateVerticalSpeed() {
    const int input = IsKeyPressed(gSettings.Up) ? 1 : (IsKeyPressed(gSettings.Down) ? -1 : 0);
    Ramp(input, ScaleByFrameTime(gSettings.UpDown_Acceleration), gSettings.UpDown, gCamera.verticalSpeed);
}

// Forward speed never goes negative: going backward is a heading turned round.
void UpdateForwardSpeed() {
    const float accel = ScaleByFrameTime(gSettings.Acceleration);
    float& speed = gCamera.forwardSpeed;
    if (!gCamera.moving) {
        speed -= accel;  // coasting along the heading
        if (speed < 0) speed = 0;
    } else if (!gCamera.braking) {
        speed += accel;
        if (speed > gSettings.Move) speed = gSettings.Move;
    } else {
        speed -= 2 * accel;
        if (speed < 0) speed = 0;
    }
}

}  // namespace

void UpdateLookRotation() {
    if (!gSettings.UseMouse)
        KeyboardLook();
    else if (!gPanels.settingsShown && !gPanels.animationShown && !gPanels.pathShown)  // while a panel is shown the mouse drives the cursor
        MouseLook();
    SetRotationFromAngles(gCamera.matrix, gCamera.angles);
}

void UpdateMoveDirection() {
    int forward = 0, side = 0;
    if (IsKeyPressed(gSettings.Forward)) ++forward;
    if (IsKeyPressed(gSettings.Backward)) --forward;
    if (IsKeyPressed(gSettings.Right)) ++side;
    if (IsKeyPressed(gSettings.Left)) --side;

    gCamera.wasMoving = gCamera.moving;
    gCamera.moving = side != 0 || forward != 0;
    if (!gCamera.moving) return;

    // Forward 0, right -90, left 90, backward +-180, relative to the view.
    const float keyAngle = AngleFromComponents(static_cast<float>(side), static_cast<float>(forward));
    gCamera.targetHeading = keyAngle + gCamera.angles[2];

    if (gCamera.forwardSpeed == 0) {  // from rest: take the new heading at once
        gCamera.heading = gCamera.targetHeading;
        gCamera.braking = false;
        return;
    }
    if (!gCamera.wasMoving || gCamera.braking) {
        const float away = NormalizeAngle(keyAngle + gCamera.angles[2] - gCamera.heading);
        if (away < 90 || away > 270) {
            gCamera.braking = false;
            TurnHeading();
        } else {
            gCamera.braking = true;
        }
        return;
    }
    TurnHeading();
}

void TurnHeading() {
    const float d = NormalizeAngle(gCamera.targetHeading - gCamera.heading);
    const float step = ScaleByFrameTime(gSettings.Rotation);
    if (d < 180) {  // counter-clockwise
        if (d < step)
            gCamera.heading = gCamera.targetHeading;
        else
            gCamera.heading = gCamera.heading + step;
    } else {  // clockwise by 360 - d
        if (360 - d < step)
            gCamera.heading = gCamera.targetHeading;
        else
            gCamera.heading = gCamera.heading - step;
    }
}

void UpdateMovement() {
    UpdateVerticalSpeed();
    UpdateForwardSpeed();
    const Vector3 step = {0, ScaleByFrameTime(gCamera.forwardSpeed), ScaleByFrameTime(gCamera.verticalSpeed)};
    SetRotationFromAngles(gCamera.headingMatrix, 0, 0, gCamera.heading);
    gCamera.headingMatrix.SetRow(3, CameraPosition());
    SetCameraPosition(TransformPoint(gCamera.headingMatrix, step));
    gCamera.matrix.SetRow(3, CameraPosition());
}

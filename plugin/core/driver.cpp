#include "core/driver.h"

#include "animation/animation.h"
#include "animation/playback.h"
#include "camera/attachment.h"
#include "camera/camera_state.h"
#include "camera/effects.h"
#include "camera/flight.h"
#include "camera/saved_position.h"
#include "common/fpu_mode.h"
#include "common/host_table.h"
#include "core/hook_library.h"
#include "core/host_code.h"
#include "core/paths.h"
#include "os/win32.h"
#include "panels/panels.h"
#include "path/path_playback.h"
#include "path/path_take.h"
#include "settings/keys.h"
#include "settings/settings.h"

DriverState gDriver;
char gGameDirectory[kGameDirectorySize];

namespace {

constexpr uint16_t kAltKey = 18;

// GetCurrentDirectoryA into a buffer; a directory that does not fit leaves the
// buffer empty rather than cut, so no half path is ever used.
void TakeCurrentDirectory(char* buffer, uint32_t size) {
    const uint32_t length = os::GetCurrentDirectoryA(size, buffer);
    if (length == 0 || length >= size) buffer[0] = '\0';
}

// ---------------------------------------------------------------------------
// First frame after load or reset
// ---------------------------------------------------------------------------

void InitialiseFirstFrame() {
    gDriver.initDone = true;
    LoadSettings();
    // After a reset the widgets exist already and must show what was loaded,
    // or the sliders would write their old values back.
    ShowSettingsInWidgets();
    ReleaseCameraPatch();
    gCamera.attachedCharacter = HostAddr{};
    gCamera.forwardSpeed = 0;
    gCamera.verticalSpeed = 0;
    gCamera.yawRate = 0;
    gCamera.pitchRate = 0;
    gPanels.settingsShown = false;
    if (!gDriver.panelsBuilt) {
        BuildPanels();
        gDriver.panelsBuilt = true;
        // The game's first reset comes before the windows exist: they take
        // their place for the screen's shape now.
        PlaceAnimationWindows();
    }
    gPanels.buttons[kAttachToPedButton]->SetText("Off");
}

// ---------------------------------------------------------------------------
// Alt + toggle key
// ---------------------------------------------------------------------------

void EnterFreeCamera() {
    gDriver.active = true;
    // With a character attached the pose is relative to it and stays as it is.
    if (gCamera.attachedCharacter.IsNull()) {
        const Matrix& host = *Host().HostCameraMatrix;
        AnglesFromMatrix(host, gCamera.angles);
        const Vector3 p = host.Row(3);
        gCamera.position[0] = p.x;
        gCamera.position[1] = p.y;
        gCamera.position[2] = p.z;
    }
}

void LeaveFreeCamera() {
    gDriver.active = false;
    StopPathPlayback();
    if (gTake.recording) ToggleTake();
    ResetFieldOfView();
    ReleaseCameraPatch();
    SaveSettings();
}

// Alt + C is read as held even while a value field takes typing: it is the
// one way out that always works.
void UpdateModeToggle() {
    if (gSettings.toggleLatch) {
        if (IsKeyHeld(gSettings.toggleKey)) return;
        gSettings.toggleLatch = false;
    }
    if (IsKeyHeld(kAltKey) && IsKeyHeld(gSettings.toggleKey)) {
        gSettings.toggleLatch = true;
        if (gDriver.active)
            LeaveFreeCamera();
        else
            EnterFreeCamera();
    }
}

// ---------------------------------------------------------------------------
// One frame of free-camera mode, in its fixed order
// ---------------------------------------------------------------------------

void RunFreeCameraFrame() {
    TakeOverCamera();
    UpdateLookRotation();
    UpdateMoveDirection();
    UpdateMovement();
    UpdateAttachment();
    UpdateZoom();
    UpdateJiggle();
    UpdateShake();
    // A path playing has the camera to itself; the load window's playback waits.
    // A path held (paused, or at its end) gives way to a track played from
    // the animation windows.
    if (PathPlaybackOwnsCamera() && !IsPathPlaying() && gPlayback != nullptr && !gPlayback->paused)
        StopPathPlayback();
    if (!PathPlaybackOwnsCamera()) UpdateAnimationPlayback();
    UpdatePathPlayback();
    WriteCameraToHost();
    RecordTake();
    ProcessPanels();
    UpdateSavedPosition();
}

}  // namespace

int PluginAttach() {
    const FpuModeScope ownMode;
    TakeCurrentDirectory(gGameDirectory, kGameDirectorySize);
    AddHook(1, FrameCallback);
    AddHook(2, ResetCallback);
    gDriver.panelsBuilt = false;
    return 1;
}

void FrameCallback() {
    const FpuModeScope ownMode;
    const uint32_t now = *Host().HostTimeMs;
    gDriver.frameDeltaMs = static_cast<int32_t>(now - gDriver.lastTimeMs);
    gDriver.lastTimeMs = now;
    ++gDriver.frameCount;
    if (!gDriver.initDone) InitialiseFirstFrame();
    UpdateHeldBackKey();
    SetTypingInField(gDriver.active && IsTypingInPanels());
    UpdateModeToggle();
    if (gDriver.active) {
        UpdateKeyBindingPrompt();
        RunFreeCameraFrame();
    }
}

void ResetCallback() {
    const FpuModeScope ownMode;
    TakeCurrentDirectory(gAnimationFolder, kAnimationFolderSize);
    JoinPath(gAnimationFolder, kAnimationFolderSize, gAnimationFolder, "\\CLEO\\Pelorix\\");
    gDriver.initDone = false;
    gDriver.active = false;
    StopPathPlayback();
    if (gTake.recording) ToggleTake();
    // The windows go back to the file list with it, whatever they showed.
    ShowFileList();
    PlaceAnimationWindows();
    gPanels.animState = kAnimStateFiles;
}

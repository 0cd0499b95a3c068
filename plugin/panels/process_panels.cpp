// The views, one frame: the keys that show them, the cursor, the animation
// windows, and the settings window with its buttons, sliders and check box.
#include <initializer_list>

#include "camera/attachment.h"
#include "camera/camera_state.h"
#include "camera/saved_position.h"
#include "common/host_table.h"
#include "core/driver.h"
#include "panels/panels.h"
#include "path/path_window.h"
#include "settings/settings.h"

namespace {

constexpr float kLogoMargin = 24;  // pixels from the right and bottom edges
constexpr float kLogoWidth = 300;  // the image at its own pixel size
constexpr float kLogoHeight = 100;
// On a screen under 1000 pixels across the image at its own size would cover
// the buttons beside it: it takes at most this share of the width there.
constexpr float kLogoMostOfWidth = 0.3f;

// A binding button's key text while another action has its key too.
constexpr RwRGBA kSharedKeyTint{255, 70, 70, 255};
constexpr RwRGBA kOwnKeyTint{255, 255, 255, 255};

// A press of `key` flips `shown`, once per press. True in the frame it flips.
bool ToggleOnPress(KeyCode key, bool& latch, bool& shown) {
    if (latch) {
        if (IsKeyPressed(key)) return false;
        latch = false;
    }
    if (!IsKeyPressed(key)) return false;
    latch = true;
    shown = !shown;
    return true;
}

// ---------------------------------------------------------------------------
// The left button's gates
// ---------------------------------------------------------------------------

// Whether the view's widgets must see the left button up this frame. A view
// that took no input last frame has just appeared, and a button held now
// was pressed before it.
bool GateClosedThisFrame(LeftButtonGate& gate) {
    const bool tookInputLastFrame = gate.lastFrame != 0 && gate.lastFrame + 1 == gDriver.frameCount;
    gate.lastFrame = gDriver.frameCount;
    const bool held = Host().MouseState->lmb != 0;
    if (!tookInputLastFrame && held) gate.closed = true;
    if (!gate.closed) return false;
    // The frame of the release is hidden too: a release is a click.
    if (!held) gate.closed = false;
    return true;
}

// The host's mouse records with the left button up, for as long as it lives.
// The records are the game's: they are given back as they were before the
// callback returns.
class LeftButtonHidden {
public:
    explicit LeftButtonHidden(bool hide)
        : hide_(hide), now_(*Host().MouseState), before_(*Host().PrevMouseState), lmb_(now_.lmb), prevLmb_(before_.lmb) {
        if (!hide_) return;
        now_.lmb = 0;
        before_.lmb = 0;
    }
    ~LeftButtonHidden() {
        if (!hide_) return;
        now_.lmb = lmb_;
        before_.lmb = prevLmb_;
    }
    LeftButtonHidden(const LeftButtonHidden&) = delete;
    LeftButtonHidden& operator=(const LeftButtonHidden&) = delete;

private:
    bool hide_;
    CMouseState& now_;
    CMouseState& before_;
    uint8_t lmb_;
    uint8_t prevLmb_;
};

// Step 1: the settings window, saved when it is hidden.
void ToggleSettingsWindow() {
    if (ToggleOnPress(gSettings.GUI, gSettings.guiLatch, gPanels.settingsShown) && !gPanels.settingsShown)
        SaveSettings();
}

// The animation windows have a key of their own, which only shows and hides.
void ToggleAnimationWindows() { ToggleOnPress(gSettings.AnimGUI, gPanels.animGuiLatch, gPanels.animationShown); }

// ---------------------------------------------------------------------------
// The settings window
// ---------------------------------------------------------------------------

// The roll is the camera's (a new free-camera session starts level); the
// slider shows it rather than write back the angle it showed last time.
void ShowCameraRoll() {
    GUISlider* roll = gPanels.sliders[kCameraRollSlider];
    if (roll->value != gCamera.angles[1]) roll->SetValue(gCamera.angles[1]);
}

void ProcessSettingsWidgets() {
    PanelState& p = gPanels;
    ShowCameraRoll();
    for (GUIButton* button : p.buttons) button->Process();
    for (GUISlider* slider : p.sliders) slider->Process();
    p.attachRotationCheck->Process();
}

void ApplyUseMouse() {
    GUIButton* button = gPanels.buttons[kUseMouseButton];
    if (!button->clicked) return;
    gSettings.UseMouse = !gSettings.UseMouse;
    button->SetText(gSettings.UseMouse ? "On" : "Off");
}

void ApplyAttachToPed() {
    GUIButton* button = gPanels.buttons[kAttachToPedButton];
    if (!button->clicked) return;
    if (!gCamera.attachedCharacter.IsNull()) {
        button->SetText("Off");
        Detach();
    } else {
        button->SetText("On");
        AttachToPlayer();
        // Without a player there is nothing to follow, and the button says so.
        if (gCamera.attachedCharacter.IsNull()) button->SetText("Off");
    }
}

void ApplyAttachRotation() {
    const GUICheck* check = gPanels.attachRotationCheck;
    if (!check->changed) return;
    gSettings.AttachRotation = check->checked != 0;
    if (!gCamera.attachedCharacter.IsNull()) RebaseAttachment();
}

// Defaults may switch "Attach Rotation" back on: an attached camera is
// rebased then, as the check box does, or it would jump.
void ApplyDefaults() {
    if (!gPanels.buttons[kDefaultsButton]->clicked) return;
    const bool attachRotation = gSettings.AttachRotation;
    ResetSettings();  // and the widgets with them
    if (gSettings.AttachRotation != attachRotation && !gCamera.attachedCharacter.IsNull()) RebaseAttachment();
    SaveSettings();
}

void DrawLogo() {
    const HostTable& host = Host();
    const auto w = static_cast<float>(*host.HostScreenWidth);
    const auto h = static_cast<float>(*host.HostScreenHeight);
    float scale = 1;
    if (kLogoWidth > w * kLogoMostOfWidth) scale = w * kLogoMostOfWidth / kLogoWidth;
    DrawTexturedRect(gPanels.logoTexture, w - kLogoMargin - kLogoWidth * scale, h - kLogoMargin - kLogoHeight * scale,
                     w - kLogoMargin, h - kLogoMargin, 0, 0, 1, 1);
}

// Users may bind one key to two actions on purpose; the buttons say so, in
// red, for as long as the key is shared (with each other, or with the keys
// that have no button here: AnimGUI, Play, the path window's, and saving and
// restoring the position).
void MarkSharedKeys() {
    const PanelState& p = gPanels;
    KeyCode keys[kKeyBindingButtonCount + 7];
    int count = 0;
    for (int i = 0; i < kKeyBindingButtonCount; ++i) keys[count++] = *static_cast<KeyCode*>(p.buttons[i]->userData);
    for (const KeyCode other : {gSettings.AnimGUI, gSettings.Play, gSettings.PathGUI, gSettings.PathNode,
                                gSettings.PathRecord, static_cast<KeyCode>(kSavePositionKey),
                                static_cast<KeyCode>(kRestorePositionKey)})
        keys[count++] = other;
    for (int i = 0; i < kKeyBindingButtonCount; ++i) {
        bool shared = false;
        for (int j = 0; j < count && keys[i] != 0; ++j) shared = shared || (j != i && keys[j] == keys[i]);
        p.buttons[i]->textTint = shared ? kSharedKeyTint : kOwnKeyTint;
    }
}

void RenderSettingsWidgets() {
    PanelState& p = gPanels;
    MarkSharedKeys();
    for (GUIButton* button : p.buttons) button->Render();
    for (GUISlider* slider : p.sliders) slider->Render();
    p.attachRotationCheck->Render();
}

// Step 4. The "<<" and ">>" buttons are read by the next frame's attachment step.
// A prompt the path window opened waits under this window, for that one.
void ProcessSettingsWindow() {
    if (gPanels.promptActive && !gPanels.promptFromPath) {
        RunKeyBindingPrompt();
        return;
    }
    {
        const LeftButtonHidden hidden(GateClosedThisFrame(gPanels.settingsGate));
        ProcessSettingsWidgets();
    }
    ApplyUseMouse();
    ApplyAttachToPed();
    ApplyAttachRotation();
    ApplyDefaults();
    DrawScreenShade();
    DrawLogo();
    RenderSettingsWidgets();
}

// A frame that fills the queue (the list holds long file names) must still
// show the cursor: it takes the place of the last command queued, one glyph
// or quad of the views under it.
void MakeRoomForTheCursor() {
    DrawQueueRoot& queue = *Host().DrawQueue;
    if (queue.count >= kDrawQueueCapacity) queue.count = kDrawQueueCapacity - 1;
}

bool IsTyping(const GUISlider* slider) { return slider->valueField != nullptr && slider->valueField->focused != 0; }

}  // namespace

bool IsSettingsKeyJustPressed() { return !gSettings.guiLatch && IsKeyPressed(gSettings.GUI); }

void HideLeftButtonFromViews() {
    gPanels.settingsGate.closed = true;
    gPanels.animationGate.closed = true;
    gPanels.pathGate.closed = true;
}

bool IsTypingInPanels() {
    const PanelState& p = gPanels;
    if (p.buttons[0] == nullptr) return false;  // not built
    if (p.settingsShown && !(p.promptActive && !p.promptFromPath))
        for (const GUISlider* slider : p.sliders)
            if (IsTyping(slider)) return true;
    if (IsTypingInPathWindow()) return true;
    return p.animationShown && p.animState == kAnimStateControl && IsTyping(p.progressSlider);
}

void ProcessPanels() {
    PanelState& p = gPanels;
    if (p.buttons[0] == nullptr) return;  // not built
    ToggleSettingsWindow();
    ToggleAnimationWindows();
    UpdatePathKeys();
    const bool anyShown = p.animationShown || p.settingsShown || p.pathShown;
    if (anyShown) gCursor.Process();
    DrawPathOverWorld();
    if (p.animationShown) {
        const LeftButtonHidden hidden(GateClosedThisFrame(p.animationGate));
        ProcessAnimationWindows();
    }
    // The settings screen covers the path window: it waits under it, and
    // leaves the queue to the screen.
    if (p.pathShown && !p.settingsShown) {
        const LeftButtonHidden hidden(GateClosedThisFrame(p.pathGate));
        ProcessPathWindow();
    }
    DrawPathCountdown();
    if (p.settingsShown) ProcessSettingsWindow();
    if (anyShown) {
        MakeRoomForTheCursor();
        gCursor.Render();
    }
}

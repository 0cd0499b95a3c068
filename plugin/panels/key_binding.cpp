// The key-binding prompt: a click on a binding button opens it, the next key
// pressed binds, Backspace cancels; it closes when that key is released.
#include <cstdio>

#include "core/driver.h"
#include "panels/panels.h"
#include "path/path_window.h"
#include "settings/settings.h"

namespace {

constexpr KeyCode kCancelKey = 8;  // Backspace: never bound
constexpr KeyCode kLeftButtonKey = 1;  // the left button as Windows reports it
constexpr int kPromptTextSize = 100;

char gPromptText[kPromptTextSize];

// The key taken is held back from everything else until it is released, so
// that a key just bound to GUI does not hide the window and a mouse button
// just bound does not click the button under the cursor.
void TakeKey(KeyCode key) {
    PanelState& p = gPanels;
    p.promptTaken = key;
    HoldBackUntilReleased(key);
    if (key == kLeftButtonKey || key == kMouseLeft) HideLeftButtonFromViews();
    if (key == kCancelKey) {
        p.promptTarget = nullptr;
        return;
    }
    *p.promptTarget = key;
    p.promptButton->SetText(GetKeyLegend(key));
}

void ClosePrompt() {
    PanelState& p = gPanels;
    p.promptActive = false;
    p.promptTaken = 0;
}

void DrawPromptTexts() {
    PanelState& p = gPanels;
    HostTexture* glyphs = p.gui.font != nullptr ? p.gui.font->texture : nullptr;
    std::snprintf(gPromptText, sizeof gPromptText, "Press the key, that you want to set action \"%s\"",
                  p.promptButton->caption);
    DrawPromptText(gPromptText, glyphs, 512, 512, 40, 255, 255, 255, 255, 1);
    DrawPromptText("For cancel press Backspace", glyphs, 512, 560, 25, 255, 255, 255, 255, 1);
}

}  // namespace

void StartKeyBinding(GUIButton* button, void* userData) {
    PanelState& p = gPanels;
    p.promptActive = true;
    p.promptTarget = static_cast<KeyCode*>(userData);
    p.promptButton = button;
    p.promptTaken = 0;
    p.promptFromPath = false;  // the path window's buttons say otherwise after this
    // This frame counts as the prompt's first: it opens on the mouse button's
    // release, so normally nothing is held now.
    p.promptLastFrame = gDriver.frameCount;
    p.promptArmed = GetPressedKey() == 0;
}

// The prompt reads the keyboard before anything else of the frame does: the
// key it takes must not also start the playback, show the animation windows or
// click what lies under the cursor. It runs while it shows this frame: free
// camera on, the window that opened it (the settings window, or the path
// window not under the settings window) shown and not about to be hidden by
// its key.
void UpdateKeyBindingPrompt() {
    PanelState& p = gPanels;
    const bool shown = p.promptFromPath ? p.pathShown && !p.settingsShown && !IsPathKeyJustPressed()
                                        : p.settingsShown && !IsSettingsKeyJustPressed();
    if (!p.promptActive || !shown) return;
    // Not run last frame: it was hidden (GUI key, Alt + C, a reset) and shows again.
    if (gDriver.frameCount != p.promptLastFrame + 1) p.promptArmed = false;
    p.promptLastFrame = gDriver.frameCount;

    const KeyCode key = GetPressedKey();
    if (p.promptTaken != 0) {
        if (!IsKeyHeld(p.promptTaken)) ClosePrompt();
    } else if (!p.promptArmed) {
        p.promptArmed = key == 0;
    } else if (key != 0) {
        TakeKey(key);
    }
}

// The cursor is moved and drawn by ProcessPanels around this, once a frame:
// moving it here again would make it run at twice the mouse's speed.
void RunKeyBindingPrompt() {
    DrawScreenShade();
    DrawPromptTexts();
}

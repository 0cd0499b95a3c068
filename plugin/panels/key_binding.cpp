// The key-binding prompt: a click on a binding button opens it, the next key
// held closes it with that key bound, Backspace closes it with nothing changed.
#include <cstdio>

#include "panels/panels.h"

namespace {

constexpr KeyCode kCancelKey = 8;  // Backspace: never bound
constexpr int kPromptTextSize = 100;

char gPromptText[kPromptTextSize];

void TakeKey(KeyCode key) {
    PanelState& p = gPanels;
    if (key == kCancelKey) {
        p.promptActive = false;
        p.promptTarget = nullptr;
        return;
    }
    *p.promptTarget = key;
    p.promptActive = false;
    p.promptButton->SetText(GetKeyName(key));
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
}

// The cursor is moved and drawn by ProcessPanels around this, once a frame:
// moving it here again would make it run at twice the mouse's speed.
void RunKeyBindingPrompt() {
    const KeyCode key = GetPressedKey();
    if (key != 0) TakeKey(key);
    DrawScreenShade();
    DrawPromptTexts();
}

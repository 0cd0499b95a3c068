// The path's three keys: PathGUI shows and hides the window (and stops a
// playback where it is), PathNode adds a node where the camera is, and
// PathRecord starts and ends a take. Each acts once a press. Their binding
// buttons open the key-binding prompt over the path window.
#include <initializer_list>

#include "camera/saved_position.h"
#include "panels/panels.h"
#include "path/path_editor.h"
#include "path/path_playback.h"
#include "path/path_take.h"
#include "path/path_window.h"
#include "settings/settings.h"

namespace {

struct KeyLatches {
    bool window, node, take;
};
KeyLatches gLatches;

// True in the frame a press of `key` begins.
bool JustPressed(KeyCode key, bool& latch) {
    const bool held = IsKeyPressed(key);
    const bool press = held && !latch;
    latch = held;
    return press;
}

constexpr RwRGBA kSharedKeyTint{255, 70, 70, 255};
constexpr RwRGBA kOwnKeyTint{255, 255, 255, 255};

// Red while another action has the same key, as the settings window shows its own.
void MarkSharedKeys() {
    const Settings& s = gSettings;
    const KeyCode all[] = {s.Forward,    s.Backward,   s.Left,       s.Right,    s.Up,        s.Down,
                           s.GUI,        s.AnimGUI,    s.MouseXPlus, s.MouseXMinus, s.MouseYPlus, s.MouseYMinus,
                           s.ZoomPlus,   s.ZoomMinus,  s.ZoomReset,  s.Play,     s.PathGUI,   s.PathNode,
                           s.PathRecord, static_cast<KeyCode>(kSavePositionKey),
                           static_cast<KeyCode>(kRestorePositionKey)};
    for (GUIButton* button : gPathWindow.keys) {
        const KeyCode key = *static_cast<KeyCode*>(button->userData);
        int uses = 0;
        for (const KeyCode other : all) uses += other == key ? 1 : 0;
        button->textTint = key != 0 && uses > 1 ? kSharedKeyTint : kOwnKeyTint;
    }
}

}  // namespace

void ShowPathKeysInWidgets() {
    for (GUIButton* button : gPathWindow.keys)
        if (button != nullptr) button->SetText(GetKeyLegend(*static_cast<KeyCode*>(button->userData)));
}

void StartPathKeyBinding(GUIButton* button, void* userData) {
    StartKeyBinding(button, userData);
    gPanels.promptFromPath = true;
}

void UpdatePathKeys() {
    if (JustPressed(gSettings.PathGUI, gLatches.window)) {
        if (IsPathPlaying())
            PausePath();
        else
            gPanels.pathShown = !gPanels.pathShown;
    }
    if (JustPressed(gSettings.PathNode, gLatches.node) && !IsPathPlaying()) AddPathNode();
    if (JustPressed(gSettings.PathRecord, gLatches.take)) ToggleTake();
    if (gPanels.pathShown) MarkSharedKeys();
}

bool IsPathKeyJustPressed() { return !gLatches.window && IsKeyPressed(gSettings.PathGUI); }

void ForgetPathKeyPresses() { gLatches = {}; }

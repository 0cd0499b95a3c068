// The plug-in with its panels and our game files, driven with the simulated
// host's mouse and keys.
#pragma once

#include <string>

#include "panels/panel_state.h"
#include "plugin_fixture.h"

namespace vk {
inline constexpr int Backspace = 8, N = 78;
}

class PanelTest : public PluginTest {
protected:
    void SetUp() override;

    // Our texture dictionary and font in this test's game directory, and
    // the demo animation in its animation folder.
    void InstallGameFiles();
    // Attach, the first frame, the host's reset that starts the animation
    // windows, and free-camera mode on.
    void StartWithPanels();

    // Moves the cursor to (x, y) in layout units with the host's mouse.
    void PointAt(float x, float y);
    // Left button down for a frame, then up for a frame, at the cursor.
    void ClickHere();
    void ClickAt(float x, float y) {
        PointAt(x, y);
        ClickHere();
    }
    // A key held for one frame, then released for one.
    void Tap(int key);
    // The settings window shown (with the GUI key).
    void ShowSettings();
    // The animation windows shown (with the AnimGUI key).
    void ShowAnimationWindows();
    // Where an element at offset (dx, dy) of a window is on the screen.
    static float InWindowX(const GUIWindow* window, float dx);
    static float InWindowY(const GUIWindow* window, float dy) { return window->y + dy; }
    void ClickInWindow(const GUIWindow* window, const GUIElement* element);
    // Clicks row `row` of the load window's list.
    void ClickListRow(int row);

    // A copy of the demo animation (or any bytes) in the animation folder.
    void AddAnimationFile(const std::string& name, const std::string& bytes);
    static std::string DemoAnimationBytes();
};

/*
 * Drives the plug-in's panels through simulated mouse and key input, so that tests reach widgets
 * the way a player does. Set-up puts the game files in place before the plug-in is attached. The
 * click helpers turn an element's place in a window into a screen position, move the cursor there,
 * and press and release over separate frames.
 */
#include "panel_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "hostsim/hostsim.h"

namespace fs = std::filesystem;

void PanelTest::SetUp() {
    PluginTest::SetUp();
    InstallGameFiles();
}

void PanelTest::InstallGameFiles() {
    const fs::path tree = PX_GAME_TREE;
    for (const char* file : {"MODELS/pelorix.txd", "DATA/FONTS/px_font.DAT", "DATA/FONTS/px_font.TXD"}) {
        fs::create_directories((game_.Path() / file).parent_path());
        fs::copy_file(tree / file, game_.Path() / file, fs::copy_options::overwrite_existing);
    }
    AddAnimationFile("demo.pxr", DemoAnimationBytes());
}

std::string PanelTest::DemoAnimationBytes() {
    std::ifstream in(fs::path(PX_GAME_TREE) / "CLEO" / "Pelorix" / "demo.pxr", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void PanelTest::AddAnimationFile(const std::string& name, const std::string& bytes) {
    // The folder must exist by now, since opening a stream creates the file but no directories.
    std::ofstream(game_.Path() / "CLEO" / "Pelorix" / name, std::ios::binary) << bytes;
}

void PanelTest::StartWithPanels() {
    Attach();
    Frame();
    hostsim::Reset();
    Frame();
    ToggleFreeCamera();
}

void PanelTest::PointAt(float x, float y) {
    // The cursor moves by the host's movement times sensitivity times 500; the
    // host's y runs upwards.
    const float scale = *hostsim::Table().MouseSensitivity * 500;
    // The host takes a relative movement, so it is worked out from where the cursor is now. At
    // sensitivity 0.01 the scale is 5, and a target 100 further in x and 50 in y needs (20, -10).
    hostsim::MoveMouse((x - gCursor.x) / scale, -(y - gCursor.y) / scale);
    Frame();
}

void PanelTest::ClickHere() {
    hostsim::SetMouseButton(0, true);
    Frame();
    hostsim::SetMouseButton(0, false);
    Frame();
}

void PanelTest::Tap(int key) {
    Hold(key);
    Frame();
    Release(key);
    Frame();
}

void PanelTest::ShowSettings() {
    // The key toggles the window, so a tap while it is shown would hide it.
    if (!gPanels.settingsShown) Tap(vk::NumSlash);
}

void PanelTest::ShowAnimationWindows() {
    if (!gPanels.animationShown) Tap(vk::NumStar);
}

float PanelTest::InWindowX(const GUIWindow* window, float dx) { return window->x + HeightToWidth(dx); }

void PanelTest::ClickInWindow(const GUIWindow* window, const GUIElement* element) {
    ClickAt(InWindowX(window, element->x), InWindowY(window, element->y));
}

void PanelTest::ClickListRow(int row) {
    const GUIList* list = gPanels.fileList;
    // The list's y is its middle. With y 150 and 10 visible rows of height 20, the top is 50 and
    // row 1 is clicked at 80, its centre. Rows count from the top of the box, whatever the scroll
    // position.
    const float top = list->y - list->rowHeight * list->visibleRows / 2;
    ClickAt(InWindowX(gPanels.loadWindow, list->x), InWindowY(gPanels.loadWindow, top + list->rowHeight * (row + 0.5f)));
}

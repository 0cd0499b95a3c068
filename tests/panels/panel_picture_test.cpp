// The panels as the user sees them, drawn with our game files over a game
// picture and rendered headless: the settings screen, the key-binding prompt,
// the load window with files and the control window playing.
#include "animation/playback.h"
#include "golden.h"
#include "hostsim/hostsim.h"
#include "hostsim/render/renderer.h"
#include "panel_fixture.h"
#include "panels/panels.h"

namespace {

class PanelPicture : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        hostsim::SetWorldMoves(false);
        AddAnimationFile("flyby.pxr", DemoAnimationBytes());
        AddAnimationFile("orbit.pxr", DemoAnimationBytes());
        StartWithPanels();
    }
    // A stand-in for the game's picture: bands of colour, so that the shade shows.
    static hostsim::Picture GamePicture() {
        hostsim::Picture p;
        p.width = 1280;
        p.height = 720;
        p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
                px[0] = static_cast<uint8_t>(60 + (y * 120) / p.height);
                px[1] = static_cast<uint8_t>(((x / 160) % 2) ? 150 : 110);
                px[2] = static_cast<uint8_t>(200 - (y * 120) / p.height);
                px[3] = 255;
            }
        return p;
    }
    hostsim::Picture Render() {
        const hostsim::Picture background = GamePicture();
        return hostsim::RenderLastFrame(&background);
    }
};

TEST_F(PanelPicture, SettingsScreen) {
    ShowSettings();
    PointAt(gPanels.sliders[0]->x + gPanels.sliders[0]->knobOffset, gPanels.sliders[0]->y);  // hovers a knob
    EXPECT_TRUE(MatchesGolden(Render(), "panel_settings"));
}

TEST_F(PanelPicture, KeyBindingPrompt) {
    ShowSettings();
    ClickAt(gPanels.buttons[12]->x, gPanels.buttons[12]->y);  // "ZoomReset"
    Frame();
    ASSERT_TRUE(gPanels.promptActive);
    EXPECT_TRUE(MatchesGolden(Render(), "panel_prompt"));
}

TEST_F(PanelPicture, LoadWindowWithFiles) {
    ShowAnimationWindows();
    ClickListRow(1);
    PointAt(InWindowX(gPanels.loadWindow, gPanels.openButton->x) + 40, 700);
    ASSERT_EQ(gPanels.fileList->rowCount, 3);
    EXPECT_TRUE(MatchesGolden(Render(), "panel_load_window"));
}

TEST_F(PanelPicture, ControlWindowPlaying) {
    ShowAnimationWindows();
    ClickListRow(0);
    ClickInWindow(gPanels.loadWindow, gPanels.openButton);
    ClickListRow(0);
    ClickInWindow(gPanels.loadWindow, gPanels.loadButton);
    ClickInWindow(gPanels.controlWindow, gPanels.playButton);
    for (int i = 0; i < 60; ++i) Frame();
    PointAt(InWindowX(gPanels.controlWindow, 250), InWindowY(gPanels.controlWindow, 185));  // off the buttons
    ASSERT_EQ(gPlayback->paused, 0);
    EXPECT_TRUE(MatchesGolden(Render(), "panel_control_window"));
}

}  // namespace

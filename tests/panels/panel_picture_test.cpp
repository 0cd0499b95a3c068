// The panels as the user sees them, drawn with our game files over a game
// picture and rendered headless: the settings screen, the key-binding prompt,
// the load window with files and the control window playing.
#include <filesystem>
#include <string>
#include <tuple>

#include "animation/playback.h"
#include "golden.h"
#include "hostsim/hostsim.h"
#include "hostsim/render/renderer.h"
#include "os/port.h"
#include "panel_fixture.h"
#include "panels/panels.h"
#include "settings/settings.h"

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
        p.width = *hostsim::Table().HostScreenWidth;
        p.height = *hostsim::Table().HostScreenHeight;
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
    // The load window where it starts on this screen, with a tight allowance
    // in the goldens: one accent missing or one glyph out of place is some
    // tens of pixels.
    static hostsim::Picture LoadWindowPart(const hostsim::Picture& picture) {
        hostsim::Picture window;
        window.width = 200;
        window.height = 260;
        for (int y = 380; y < 380 + window.height; ++y)
            window.rgba.insert(window.rgba.end(), picture.At(862, y), picture.At(862, y) + window.width * 4);
        return window;
    }
};

TEST_F(PanelPicture, SettingsScreen) {
    ShowSettings();
    PointAt(gPanels.sliders[0]->x + gPanels.sliders[0]->knobOffset, gPanels.sliders[0]->y);  // hovers a knob
    EXPECT_TRUE(MatchesGolden(Render(), "panel_settings"));
}

// On screens of 4:3 shape the settings screen keeps its widgets apart from the
// logo and the animation windows (which lie under the shade, on the left), and
// a binding that shares its key with another action shows in red.
TEST_F(PanelPicture, SettingsScreenOnSmallerScreens) {
    for (const auto& [width, height, golden] :
         {std::tuple{1024, 768, "panel_settings_1024x768"}, std::tuple{640, 480, "panel_settings_640x480"}}) {
        SCOPED_TRACE(golden);
        *hostsim::Table().HostScreenWidth = width;
        *hostsim::Table().HostScreenHeight = height;
        hostsim::Reset();  // as the game resets when it changes resolution
        Frame();
        ToggleFreeCamera();
        ShowAnimationWindows();
        ShowSettings();
        gSettings.Up = gSettings.Forward;
        PointAt(500, 700);
        EXPECT_TRUE(MatchesGolden(Render(), golden));
        gSettings.Up = 107;
        Tap(vk::NumSlash);
        Tap(vk::NumStar);
    }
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

// Long file names are cut at the list's box, the scroll bar beside them.
TEST_F(PanelPicture, LoadWindowWithLongNames) {
    for (int i = 0; i < 12; ++i)
        AddAnimationFile(std::string(1, static_cast<char>('a' + i)) + " take " + std::to_string(i) +
                             " of the long evening flight over the harbour and the old town.pxr",
                         DemoAnimationBytes());
    hostsim::Reset();  // the list is read again
    Frame();
    ToggleFreeCamera();
    ShowAnimationWindows();
    ClickListRow(1);
    PointAt(InWindowX(gPanels.loadWindow, gPanels.openButton->x) + 40, 700);
    ASSERT_EQ(gPanels.fileList->rowCount, 15);
    EXPECT_TRUE(MatchesGolden(Render(), "panel_load_window_long_names"));
}

// Names beyond ASCII as the game lists them: in the ANSI code page, drawn with
// px_font's own glyphs ("Café", "smörgåsbord"); "日本.pxr", which the code
// page cannot spell, by its 8.3 alias; "Ａ.pxr", whose best fit "A.pxr" would
// open the real A.pxr beside it, by its alias too. On a disk that keeps no
// aliases those two are left out. The cursor stays where it starts, off the
// window: the emulator's test of the game build draws the same windows to
// these goldens.
TEST_F(PanelPicture, LoadWindowWithNamesBeyondAscii) {
    for (const char* name : {"A.pxr", "Caf\xC3\xA9.pxr", "\xE6\x97\xA5\xE6\x9C\xAC.pxr", "\xEF\xBC\xA1.pxr",
                             "sm\xC3\xB6rg\xC3\xA5sbord.pxr", "\xC3\x86r\xC3\xB8 \xE2\x80\x93 Se\xC3\xB1or.pxr"})
        AddAnimationFile(name, DemoAnimationBytes());
    const struct {
        bool shortNames;
        int rows;
        const char* golden;
    } disks[] = {{true, 9, "panel_load_window_names"}, {false, 7, "panel_load_window_no_short_names"}};
    const char* expected[] = {"A.pxr",     "Caf\xE9.pxr", "demo.pxr", "flyby.pxr", "orbit.pxr", "sm\xF6rg\xE5sbord.pxr",
                              "\xC6r\xF8 \x96 Se\xF1or.pxr", "__~1.PXR", "A~1.PXR"};
    for (const auto& disk : disks) {
        SCOPED_TRACE(disk.golden);
        os::port::KeepShortNames(disk.shortNames);
        hostsim::Reset();  // the list is read again
        Frame();
        os::port::KeepShortNames(true);
        ToggleFreeCamera();
        ShowAnimationWindows();
        ASSERT_EQ(gPanels.fileList->rowCount, disk.rows);
        for (int i = 0; i < disk.rows; ++i) EXPECT_STREQ(gPanels.fileList->rows[i], expected[i]) << i;
        EXPECT_TRUE(MatchesGolden(LoadWindowPart(Render()), disk.golden, GoldenTolerance{16, 0.0002}));
        Tap(vk::NumStar);  // the windows hidden again
    }
}

// An empty animation folder: the list says where the files go.
TEST_F(PanelPicture, LoadWindowWithoutFiles) {
    for (const char* name : {"demo.pxr", "flyby.pxr", "orbit.pxr"})
        std::filesystem::remove(game_.Path() / "CLEO" / "Pelorix" / name);
    hostsim::Reset();
    Frame();
    ToggleFreeCamera();
    ShowAnimationWindows();
    PointAt(InWindowX(gPanels.loadWindow, gPanels.openButton->x) + 40, 700);
    ASSERT_EQ(gPanels.fileList->rowCount, 0);
    EXPECT_TRUE(MatchesGolden(Render(), "panel_load_window_empty"));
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

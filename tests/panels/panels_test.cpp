// The settings window and the key-binding prompt, frame by frame through the
// simulated host with our game files.
#include <cmath>
#include <cstring>
#include <string>

#include "camera/camera_state.h"
#include "core/driver.h"
#include "hostsim/hostsim.h"
#include "panel_fixture.h"
#include "panels/panels.h"
#include "settings/settings.h"

namespace {

class SettingsWindowTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        StartWithPanels();
    }
    GUIButton* Button(int i) { return gPanels.buttons[i]; }
    void ClickButton(int i) { ClickAt(Button(i)->x, Button(i)->y); }
    // Drags a slider's knob to layout x `toX`.
    void DragKnob(GUISlider* slider, float toX) {
        PointAt(slider->x + slider->knobOffset, slider->y);
        hostsim::SetMouseButton(0, true);
        Frame();
        PointAt(toX, slider->y);
        hostsim::SetMouseButton(0, false);
        Frame();
    }
    // The line as a whole, whatever ends it.
    bool FileHas(const std::string& line) {
        const std::string text = "\n" + game_.ReadSettingsFile();
        for (size_t at = text.find("\n" + line); at != std::string::npos; at = text.find("\n" + line, at + 1)) {
            const char after = text[at + 1 + line.size()];
            if (after == '\r' || after == '\n') return true;
        }
        return false;
    }
};

TEST_F(SettingsWindowTest, BuiltAsLaidOut) {
    const PanelState& p = gPanels;
    ASSERT_NE(p.gui.texture, nullptr);
    ASSERT_NE(p.gui.font->texture, nullptr);
    EXPECT_EQ(p.gui.mouse, &gCursor);
    EXPECT_EQ(gCursor.texture, p.gui.texture);
    // The logo at its own size; the image source back to files.
    const hostsim::TextureView logo = hostsim::ViewTexture(p.logoTexture);
    EXPECT_EQ(logo.width, 300);
    EXPECT_EQ(logo.height, 100);
    EXPECT_EQ(*hostsim::Table().HostImageStreamTypeByte, kImageSourceFile);

    EXPECT_STREQ(Button(0)->caption, "Forward");
    EXPECT_STREQ(Button(0)->text, "I");
    EXPECT_EQ(Button(0)->userData, &gSettings.Forward);
    EXPECT_STREQ(Button(13)->caption, "Zoom-");
    EXPECT_EQ(Button(13)->userData, &gSettings.ZoomMinus);
    EXPECT_STREQ(Button(kUseMouseButton)->text, "On");
    EXPECT_STREQ(Button(kAttachToPedButton)->text, "Off");
    EXPECT_EQ(Button(kDefaultsButton)->width, 65);
    EXPECT_STREQ(p.sliders[kZoomSlider]->caption, "Zoom");
    EXPECT_STREQ(p.sliders[kCameraRollSlider]->caption, "Camera Roll");
    EXPECT_EQ(p.sliders[kCameraRollSlider]->boundValue, &gCamera.angles[1]);
    EXPECT_EQ(p.sliders[0]->value, 10);  // from the settings loaded first
    EXPECT_TRUE(p.attachRotationCheck->checked);
    // The control window and the track buttons wait.
    EXPECT_EQ(p.controlWindow->renderState, 0);
    EXPECT_EQ(p.controlWindow->processState, 1);
    EXPECT_EQ(p.openButton->renderState, 1);
    EXPECT_EQ(p.loadButton->renderState, 0);
    EXPECT_EQ(p.loadBackButton->renderState, 0);
}

// Holding the key shows the window once; the next press hides it and saves.
TEST_F(SettingsWindowTest, GuiKeyShowsOncePerPressAndHidingSaves) {
    Hold(vk::NumSlash);
    for (int i = 0; i < 5; ++i) {
        Frame();
        EXPECT_TRUE(gPanels.settingsShown) << i;
    }
    Release(vk::NumSlash);
    Frame();
    EXPECT_TRUE(gPanels.settingsShown);
    DragKnob(gPanels.sliders[0], 1000);  // "Camera Speed" to its right end
    EXPECT_FLOAT_EQ(gSettings.Move, 50);
    EXPECT_FALSE(FileHas("Move=50"));
    Tap(vk::NumSlash);
    EXPECT_FALSE(gPanels.settingsShown);
    EXPECT_TRUE(FileHas("Move=50"));
}

// A click on a binding button opens the prompt; the next key binds, Backspace cancels.
TEST_F(SettingsWindowTest, BindingPromptTakesTheNextKeyOrBackspace) {
    struct Case {
        int key;
        KeyCode bound;
        const char* text;
    };
    for (const Case c : {Case{vk::N, 78, "N"}, Case{vk::Backspace, 73, "I"}}) {
        ShowSettings();
        ClickButton(0);
        EXPECT_TRUE(gPanels.promptActive);
        EXPECT_EQ(gPanels.promptTarget, &gSettings.Forward);
        EXPECT_EQ(gSettings.Forward, 73) << "the click itself is not taken";
        Tap(c.key);
        EXPECT_FALSE(gPanels.promptActive);
        EXPECT_EQ(gSettings.Forward, c.bound);
        EXPECT_STREQ(Button(0)->text, c.text);
        ResetSettings();
    }
}

// The prompt alone over the shade; both lines centred on the screen, measured
// with the host's standard-font widths.
TEST_F(SettingsWindowTest, PromptTextsAreCentred) {
    ShowSettings();
    ClickButton(12);  // "ZoomReset": the longest text
    Frame();
    const auto& commands = hostsim::LastFrameCommands();
    const char* expected = "Press the key, that you want to set action \"ZoomReset\"";
    ASSERT_EQ(std::strlen(expected), 54u);
    const uint8_t* widths = hostsim::Table().HostFontWidths;
    auto pixelWidth = [&](const char* text, float sizePx) {
        double units = 0;
        for (const char* c = text; *c != '\0'; ++c) units += widths[static_cast<unsigned char>(*c) - 32];
        return units * 0.8 * sizePx / 32;
    };
    // The shade, then the glyphs of both lines (spaces skipped), then the cursor.
    const size_t glyphs = 54 - 9 + 26 - 3;
    ASSERT_EQ(commands.size(), 1 + glyphs + 1);
    EXPECT_EQ(commands[0].texture.value, 0u);
    const float first = commands[1].vertices[0].x;
    const float second = commands[1 + 45].vertices[0].x;
    const float size40 = 40 * 720 / 1024.0f, size25 = 25 * 720 / 1024.0f;
    EXPECT_NEAR(first, 640 - pixelWidth(expected, size40) / 2, 0.01);
    EXPECT_NEAR(second, 640 - pixelWidth("For cancel press Backspace", size25) / 2, 0.01);
    EXPECT_GT(first, 0);
    EXPECT_NEAR(commands[1].vertices[0].y, 512 * 720 / 1024.0f - size40 / 2, 0.01);
    Tap(vk::Backspace);
}

TEST_F(SettingsWindowTest, UseMouseFlipsWithItsText) {
    ShowSettings();
    ClickButton(kUseMouseButton);
    EXPECT_FALSE(gSettings.UseMouse);
    EXPECT_STREQ(Button(kUseMouseButton)->text, "Off");
    ClickButton(kUseMouseButton);
    EXPECT_TRUE(gSettings.UseMouse);
    EXPECT_STREQ(Button(kUseMouseButton)->text, "On");
}

TEST_F(SettingsWindowTest, AttachToPedAttachesAndDetaches) {
    ShowSettings();
    ClickButton(kAttachToPedButton);
    EXPECT_EQ(gCamera.attachedCharacter.As<CharacterRecord>(), hostsim::Character(0));
    EXPECT_STREQ(Button(kAttachToPedButton)->text, "On");
    ClickButton(kAttachToPedButton);
    EXPECT_TRUE(gCamera.attachedCharacter.IsNull());
    EXPECT_STREQ(Button(kAttachToPedButton)->text, "Off");
    // Without a player nothing is followed, and the button keeps saying so.
    hostsim::SetPlayer(-1);
    ClickButton(kAttachToPedButton);
    EXPECT_TRUE(gCamera.attachedCharacter.IsNull());
    EXPECT_STREQ(Button(kAttachToPedButton)->text, "Off");
}

// Unticking "Attach Rotation" while attached re-expresses the pose: the camera
// stays where it is in the world.
TEST_F(SettingsWindowTest, AttachRotationCheckBoxRebasesTheAttachment) {
    hostsim::SetWorldMoves(false);
    ShowSettings();
    ClickButton(kAttachToPedButton);
    Frame();
    const Matrix before = *hostsim::Table().HostCameraMatrix;
    const GUICheck* check = gPanels.attachRotationCheck;
    ClickAt(check->x, check->y);
    EXPECT_FALSE(gSettings.AttachRotation);
    EXPECT_FALSE(check->checked);
    Frame();
    EXPECT_TRUE(MatricesNear(*hostsim::Table().HostCameraMatrix, before, 1e-3f));
    // Turning the character no longer turns the camera.
    hostsim::PlaceCharacter(0, hostsim::CharacterMatrix(0)->Row(3), 90);
    Frame();
    EXPECT_TRUE(MatricesNear(*hostsim::Table().HostCameraMatrix, before, 1e-3f));
}

// "Defaults" restores the values, the widgets that show them, and the file;
// the sliders do not write the old values back afterwards.
TEST_F(SettingsWindowTest, DefaultsRestoreValuesWidgetsAndFile) {
    ShowSettings();
    ClickButton(0);
    Tap(vk::N);
    ClickButton(kUseMouseButton);
    ClickAt(gPanels.attachRotationCheck->x, gPanels.attachRotationCheck->y);
    DragKnob(gPanels.sliders[0], 1000);
    gSettings.Shake = 3;  // behind the slider's back: undone by it
    Frame();
    ASSERT_EQ(gSettings.Forward, 78);
    ASSERT_FALSE(gSettings.UseMouse);
    ASSERT_FALSE(gSettings.AttachRotation);
    ASSERT_FLOAT_EQ(gSettings.Move, 50);
    ASSERT_EQ(gSettings.Shake, 0);

    ClickButton(kDefaultsButton);
    Frame();
    Frame();
    EXPECT_EQ(gSettings.Forward, 73);
    EXPECT_STREQ(Button(0)->text, "I");
    EXPECT_TRUE(gSettings.UseMouse);
    EXPECT_STREQ(Button(kUseMouseButton)->text, "On");
    EXPECT_TRUE(gSettings.AttachRotation);
    EXPECT_TRUE(gPanels.attachRotationCheck->checked);
    EXPECT_FLOAT_EQ(gSettings.Move, 10);
    EXPECT_FLOAT_EQ(gPanels.sliders[0]->value, 10);
    EXPECT_TRUE(FileHas("Move=10"));
    EXPECT_TRUE(FileHas("Forward=73"));
    EXPECT_TRUE(FileHas("UseMouse=1"));
}

// After a host reset the loaded file shows in the widgets, and the sliders
// keep the loaded values.
TEST_F(SettingsWindowTest, ReloadedSettingsShowInTheWidgets) {
    ShowSettings();
    ClickButton(kAttachToPedButton);
    ASSERT_STREQ(Button(kAttachToPedButton)->text, "On");
    game_.WriteSettingsFile("[Speed]\nMove=3\nZoom=40\n[Options]\nUseMouse=0\nAttachRotation=0\n[Keys]\nForward=78\nGUI=111\n");
    hostsim::Reset();
    Frame();
    ToggleFreeCamera();
    ShowSettings();
    Frame();
    EXPECT_FLOAT_EQ(gSettings.Move, 3);
    EXPECT_FLOAT_EQ(gPanels.sliders[0]->value, 3);
    EXPECT_FLOAT_EQ(gSettings.Zoom, 40);
    EXPECT_STREQ(Button(0)->text, "N");
    EXPECT_STREQ(Button(1)->text, "");  // unbound
    EXPECT_STREQ(Button(kUseMouseButton)->text, "Off");
    EXPECT_FALSE(gPanels.attachRotationCheck->checked);
    EXPECT_STREQ(Button(kAttachToPedButton)->text, "Off");
}

// The zoom keys move the "Zoom" slider with the setting.
TEST_F(SettingsWindowTest, ZoomSliderFollowsTheZoomKeys) {
    ShowSettings();
    Hold(vk::Num9);
    for (int i = 0; i < 10; ++i) Frame(100);
    Release(vk::Num9);
    Frame(0);
    EXPECT_NEAR(gSettings.Zoom, 80, 1e-3);
    EXPECT_NEAR(gPanels.sliders[kZoomSlider]->value, 80, 1e-3);
}

// A click on ">>" steps once, even when the window is hidden before the
// button is processed again.
TEST_F(SettingsWindowTest, CharacterButtonsStepOnceAClick) {
    hostsim::SetWorldMoves(false);
    ShowSettings();
    ClickButton(kAttachToPedButton);
    ClickButton(kNextCharacterButton);
    ASSERT_TRUE(gPanels.buttons[kNextCharacterButton]->clicked);
    Hold(vk::NumSlash);  // hidden in the next frame, before the button is processed again
    for (int i = 0; i < 5; ++i) Frame();
    Release(vk::NumSlash);
    ASSERT_FALSE(gPanels.settingsShown);
    EXPECT_EQ(gCamera.attachedCharacter.As<CharacterRecord>(), hostsim::Character(1));
}

// Nothing of the panels runs while free-camera mode is off.
TEST_F(SettingsWindowTest, NothingWhileTheModeIsOff) {
    ShowSettings();
    ShowAnimationWindows();
    Frame();
    EXPECT_FALSE(hostsim::LastFrameCommands().empty());
    ToggleFreeCamera();
    const float x = gCursor.x;
    hostsim::MoveMouse(50, 50);
    Hold(vk::NumSlash);
    Frame();
    Release(vk::NumSlash);
    Frame();
    EXPECT_TRUE(hostsim::LastFrameCommands().empty());
    EXPECT_TRUE(gPanels.settingsShown);
    EXPECT_EQ(gCursor.x, x);
}

// AnimGUI shows and hides the animation windows, once per press, without saving.
TEST_F(SettingsWindowTest, AnimGuiKeyTogglesTheWindowsWithoutSaving) {
    const std::string before = game_.ReadSettingsFile();
    gSettings.Move = 33;
    Hold(vk::NumStar);
    Frame();
    Frame();
    EXPECT_TRUE(gPanels.animationShown);
    Release(vk::NumStar);
    Frame();
    EXPECT_FALSE(hostsim::LastFrameCommands().empty());
    Tap(vk::NumStar);
    EXPECT_FALSE(gPanels.animationShown);
    EXPECT_EQ(game_.ReadSettingsFile(), before);
    Frame();
    EXPECT_TRUE(hostsim::LastFrameCommands().empty());
}

}  // namespace

namespace {

// With both views up: the animation window first, then the shade over it, the
// settings widgets, and the cursor last of all.
TEST_F(SettingsWindowTest, DrawingOrderPutsTheShadeOverTheWindowAndTheCursorOnTop) {
    ShowSettings();
    ShowAnimationWindows();
    Frame();
    const auto& commands = hostsim::LastFrameCommands();
    ASSERT_GT(commands.size(), 3u);
    size_t shade = commands.size();
    for (size_t i = 0; i < commands.size(); ++i) {
        const DrawVertex& v = commands[i].vertices[0];
        if (commands[i].texture.value == 0 && v.a == 200 && v.x == 0 && v.y == 0) shade = i;
    }
    ASSERT_GT(shade, 0u) << "the window comes first";
    ASSERT_LT(shade, commands.size());
    EXPECT_EQ(commands[shade + 1].texture.value, HostAddr::Of(gPanels.logoTexture).value);
    EXPECT_EQ(commands.back().vertices[0].x, ToScreenX(gCursor.x));
}

}  // namespace

// The panels as users use them: a resolution change while a view is up, a key
// still held when the prompt appears, a new playback after scrubbing the last,
// the keypad typing into a value field, "Defaults" while following someone.
#include <cmath>
#include <functional>
#include <string>

#include "animation/playback.h"
#include "camera/camera_state.h"
#include "core/driver.h"
#include "hostsim/hostsim.h"
#include "panel_fixture.h"
#include "panels/panels.h"
#include "settings/settings.h"

namespace {

constexpr int kX = 88;

class PanelsInUseTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        hostsim::SetWorldMoves(false);
        StartWithPanels();
    }
    static void SetScreen(int32_t width, int32_t height) {
        *hostsim::Table().HostScreenWidth = width;
        *hostsim::Table().HostScreenHeight = height;
    }
    GUIButton* Button(int i) { return gPanels.buttons[i]; }
    void ClickButton(int i) { ClickAt(Button(i)->x, Button(i)->y); }
    // The knob of a settings slider dragged to where `value` lies on its track.
    void DragTo(GUISlider* slider, float value) {
        const float half = HeightToWidth(115);
        PointAt(slider->x + slider->knobOffset, slider->y);
        hostsim::SetMouseButton(0, true);
        Frame();
        PointAt(slider->x - half + 2 * half * (value - slider->min) / (slider->max - slider->min), slider->y);
        hostsim::SetMouseButton(0, false);
        Frame();
    }
    void ReleaseAllKeysAndStep() {
        hostsim::ReleaseAllKeys();
        Frame();
    }
    // Hides the settings window, which writes the file, and reads it.
    std::string SavedFile() {
        if (gPanels.settingsShown) Tap(vk::NumSlash);
        return game_.ReadSettingsFile();
    }
};

// A resolution change never changes a setting: not while the settings window
// is shown, not while it is hidden, not together with a host reset. The file
// written afterwards is the file written before, byte for byte, and the camera
// keeps its roll.
TEST_F(PanelsInUseTest, ResizeLeavesEverySettingAsItWas) {
    enum class When { Shown, Hidden, WithReset };
    for (const When when : {When::Shown, When::Hidden, When::WithReset}) {
        SCOPED_TRACE(static_cast<int>(when));
        SetScreen(1280, 720);
        ShowSettings();
        DragTo(gPanels.sliders[kCameraRollSlider], 90);
        ASSERT_NEAR(gCamera.angles[1], 90, 0.5);
        const float roll = gCamera.angles[1];
        const std::string before = SavedFile();
        if (when != When::Hidden) ShowSettings();

        // Narrower, then much wider, then back, each for a few frames.
        for (const auto& size : {std::pair{1024, 768}, std::pair{2560, 1080}, std::pair{640, 480},
                                 std::pair{1280, 720}}) {
            SetScreen(size.first, size.second);
            if (when == When::WithReset) hostsim::Reset();
            Frame();
            Frame();
            if (when == When::WithReset) {
                ToggleFreeCamera();
                ShowSettings();
                gCamera.angles[1] = roll;  // a new session starts level; the roll is set again
                Frame();
            }
            if (when != When::WithReset) {
                EXPECT_EQ(gCamera.angles[1], roll) << size.first;
            }
        }
        ShowSettings();
        Frame();
        EXPECT_EQ(SavedFile(), before);
        EXPECT_FLOAT_EQ(gPanels.sliders[0]->value, 10);
    }
}

// "Load" starts the new playback at 0 even after the last one was scrubbed.
TEST_F(PanelsInUseTest, NewPlaybackStartsAtZero) {
    ShowAnimationWindows();
    ClickListRow(0);
    ClickInWindow(gPanels.loadWindow, gPanels.openButton);
    ClickInWindow(gPanels.loadWindow, gPanels.loadButton);
    ASSERT_EQ(gPanels.animState, 3);
    GUISlider* progress = gPanels.progressSlider;
    const GUIWindow* window = gPanels.controlWindow;
    const float knobX = InWindowX(window, progress->x) + progress->knobOffset;
    const float y = InWindowY(window, progress->y);
    PointAt(knobX, y);
    hostsim::SetMouseButton(0, true);
    Frame();
    PointAt(knobX + 1.5f * HeightToWidth(115), y);  // three quarters along
    hostsim::SetMouseButton(0, false);
    Frame();
    ASSERT_NEAR(gPlayback->progress, 0.75, 0.01);

    ClickInWindow(window, gPanels.controlBackButton);
    ClickInWindow(gPanels.loadWindow, gPanels.loadButton);
    ASSERT_EQ(gPanels.animState, 3);
    Frame();
    EXPECT_EQ(gPlayback->progress, 0);
    EXPECT_EQ(progress->value, 0);
}

// The prompt takes a key only once everything was up after it appeared, and
// the key it took does nothing else until it is released.
TEST_F(PanelsInUseTest, PromptTakesOnlyAFreshKey) {
    struct Case {
        const char* what;
        std::function<void()> hideAndShowAgain;
    };
    const Case cases[] = {
        {"hidden and shown with the GUI key",
         [this] {
             Tap(vk::NumSlash);
             Hold(vk::NumSlash);  // still held when the prompt shows again
             for (int i = 0; i < 3; ++i) Frame();
         }},
        {"a host reset",
         [this] {
             hostsim::Reset();
             Frame();
             ToggleFreeCamera();
             Hold(vk::NumSlash);
             for (int i = 0; i < 3; ++i) Frame();
         }},
        {"a key held as the binding button is clicked",
         [this] {
             Tap(vk::Backspace);  // the prompt for "Forward" cancelled; now click it holding Shift
             Hold(16);
             ClickButton(0);
             for (int i = 0; i < 3; ++i) Frame();
         }},
        {"Alt + C twice",
         [this] {
             ToggleFreeCamera();
             Hold(vk::Alt);
             Hold(vk::C);
             for (int i = 0; i < 3; ++i) Frame();  // Alt still held as the mode comes back
             Release(vk::C);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowSettings();
        ClickButton(0);  // "Forward"
        ASSERT_TRUE(gPanels.promptActive);
        c.hideAndShowAgain();
        ASSERT_TRUE(gPanels.settingsShown);
        EXPECT_TRUE(gPanels.promptActive);
        EXPECT_EQ(gSettings.Forward, 73);
        ReleaseAllKeysAndStep();
        EXPECT_TRUE(gPanels.promptActive) << "releasing binds nothing";
        Tap(vk::N);
        EXPECT_FALSE(gPanels.promptActive);
        EXPECT_EQ(gSettings.Forward, 78);
        gSettings.Forward = 73;
        Button(0)->SetText("I");
    }
}

// The left mouse button, bound with an ordinary click, does not click the
// binding button under the cursor on its release and open the prompt again.
TEST_F(PanelsInUseTest, LeftButtonBindsOnce) {
    ShowSettings();
    ClickButton(0);
    hostsim::SetMouseButton(0, true);  // a click of a few frames, as a hand makes it
    for (int i = 0; i < 4; ++i) Frame();
    hostsim::SetMouseButton(0, false);
    Frame();
    EXPECT_EQ(gSettings.Forward, kMouseLeft);
    EXPECT_STREQ(Button(0)->text, "LMB");
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(gPanels.promptActive);
}

// A key bound to GUI while held neither hides the window nor saves; once
// released, it is the GUI key.
TEST_F(PanelsInUseTest, KeyJustBoundToGuiWaitsForItsRelease) {
    ShowSettings();
    const std::string before = game_.ReadSettingsFile();
    ClickButton(6);  // "GUI"
    Hold(kX);
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(gSettings.GUI, kX);
    EXPECT_TRUE(gPanels.settingsShown);
    Release(kX);
    Frame();
    EXPECT_TRUE(gPanels.settingsShown);
    EXPECT_FALSE(gPanels.promptActive);
    EXPECT_EQ(game_.ReadSettingsFile(), before);
    Tap(kX);
    EXPECT_FALSE(gPanels.settingsShown);
}

// A key just bound to an action does not act while it is still held.
TEST_F(PanelsInUseTest, KeyJustBoundDoesNotActUntilReleased) {
    ShowSettings();
    ClickButton(0);  // "Forward"
    const Vector3 before = hostsim::Table().HostCameraMatrix->Row(3);
    Hold(kX);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(gSettings.Forward, kX);
    const Vector3 after = hostsim::Table().HostCameraMatrix->Row(3);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    Release(kX);
    Frame();
    Hold(kX);  // pressed again: now it flies
    for (int i = 0; i < 30; ++i) Frame();
    const Vector3 flown = hostsim::Table().HostCameraMatrix->Row(3);
    EXPECT_GT(std::hypot(flown.x - before.x, flown.y - before.y), 0.1);
}

// A key shared by two actions shows red on their buttons for as long as it is
// shared; a key shared with an action that has no button marks the one button.
TEST_F(PanelsInUseTest, SharedKeysShowInRed) {
    ShowSettings();
    const auto redButtons = [&] {
        std::string red;
        for (int i = 0; i < kKeyBindingButtonCount; ++i)
            if (Button(i)->textTint.g != 255) red += std::to_string(i) + " ";
        return red;
    };
    EXPECT_EQ(redButtons(), "");
    ClickButton(4);  // "Up" takes I, Forward's key
    Tap(vk::I);
    Frame();
    EXPECT_EQ(redButtons(), "0 4 ");
    ClickButton(0);  // "Forward" takes Space, the Play key
    Tap(vk::Space);
    Frame();
    EXPECT_EQ(redButtons(), "0 ");
    ClickButton(0);
    Tap(vk::N);
    Frame();
    EXPECT_EQ(redButtons(), "");
}

// "Camera Roll" shows the camera's roll: a new session starts level, and
// showing the settings window does not put the old roll back.
TEST_F(PanelsInUseTest, CameraRollFollowsTheCamera) {
    ShowSettings();
    DragTo(gPanels.sliders[kCameraRollSlider], 90);
    ASSERT_NEAR(gCamera.angles[1], 90, 0.5);
    Tap(vk::NumSlash);
    ToggleFreeCamera();
    ToggleFreeCamera();
    const float level = gCamera.angles[1];
    ASSERT_NEAR(level, 0, 1e-3);
    ShowSettings();
    Frame();
    EXPECT_EQ(gCamera.angles[1], level);
    EXPECT_EQ(gPanels.sliders[kCameraRollSlider]->value, level);
}

// "Defaults" turning "Attach Rotation" back on while attached rebases: the
// camera stays where it is in the world.
TEST_F(PanelsInUseTest, DefaultsWhileAttachedKeepTheCameraInPlace) {
    ShowSettings();
    ClickButton(kAttachToPedButton);
    ClickAt(gPanels.attachRotationCheck->x, gPanels.attachRotationCheck->y);
    ASSERT_FALSE(gSettings.AttachRotation);
    // The character turns, so that with and without its rotation differ.
    hostsim::PlaceCharacter(0, hostsim::CharacterMatrix(0)->Row(3), 40);
    Frame();
    const Matrix before = *hostsim::Table().HostCameraMatrix;
    ClickButton(kDefaultsButton);
    ASSERT_TRUE(gSettings.AttachRotation);
    Frame();
    EXPECT_TRUE(MatricesNear(*hostsim::Table().HostCameraMatrix, before, 1e-3f));
}

// While a value field takes typing, the keypad types and acts on nothing
// else: Num 0 does not save the position, the flight keys do not fly.
TEST_F(PanelsInUseTest, TypingIntoAValueFieldTriggersNoAction) {
    ShowSettings();
    GUISlider* speed = gPanels.sliders[0];
    ClickAt(speed->x, speed->y + 25);  // the value text opens the field
    ASSERT_NE(speed->valueField, nullptr);
    const Vector3 before = hostsim::Table().HostCameraMatrix->Row(3);
    const float fov = hostsim::CameraFieldOfView();
    for (int i = 0; i < 2; ++i) Tap(vk::Backspace);  // the field opens holding "10"
    for (const int key : {vk::Num0, vk::NumDot, vk::Num5, vk::Num9}) Tap(key);
    Hold(vk::I);  // "Forward"
    for (int i = 0; i < 20; ++i) Frame();
    Release(vk::I);
    EXPECT_EQ(game_.ReadSettingsFile().find("SavedPosition"), std::string::npos);
    const Vector3 after = hostsim::Table().HostCameraMatrix->Row(3);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(hostsim::CameraFieldOfView(), fov) << "Num 9 zooms only when not typing";
    Tap(13);  // Enter takes the typed value
    EXPECT_EQ(speed->valueField, nullptr);
    EXPECT_NEAR(gSettings.Move, 0.59, 1e-5);
    Tap(vk::Num0);  // and the keypad acts again
    EXPECT_NE(game_.ReadSettingsFile().find("SavedPosition"), std::string::npos);
}

}  // namespace

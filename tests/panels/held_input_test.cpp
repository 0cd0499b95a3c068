// Input that belongs to one use only: the key the prompt takes, a key still
// down when a value field lets go of the keyboard, a press that began while a
// view was hidden. Each acts nowhere else until it is released, whatever runs
// earlier in the frame. Also where the windows start on the first start.
#include <cmath>
#include <functional>
#include <string>

#include "animation/playback.h"
#include "camera/camera_state.h"
#include "common/number_text.h"
#include "core/driver.h"
#include "hostsim/hostsim.h"
#include "panel_fixture.h"
#include "panels/panels.h"
#include "settings/settings.h"

namespace {

constexpr int kEnterKey = 13;
constexpr int kZoomPlusButton = 11;
constexpr int kGuiButton = 6;
constexpr int kMouseSensSlider = 5;

class HeldInputTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        hostsim::SetWorldMoves(false);
        StartWithPanels();
    }
    GUIButton* Button(int i) { return gPanels.buttons[i]; }
    void PointAtButton(int i) { PointAt(Button(i)->x, Button(i)->y); }
    void ClickButton(int i) { ClickAt(Button(i)->x, Button(i)->y); }
    void PointInWindow(const GUIWindow* window, const GUIElement* element) {
        PointAt(InWindowX(window, element->x), InWindowY(window, element->y));
    }
    // The demo's first track loaded in the control window, paused.
    void LoadFirstTrack() {
        ShowAnimationWindows();
        ClickListRow(0);
        ClickInWindow(gPanels.loadWindow, gPanels.openButton);
        ClickInWindow(gPanels.loadWindow, gPanels.loadButton);
        ASSERT_EQ(gPanels.animState, kAnimStateControl);
        ASSERT_TRUE(gPlayback->paused);
    }
    // The prompt for a binding button, open and ready for a key.
    void OpenPrompt(int button) {
        ShowSettings();
        ClickButton(button);
        ASSERT_TRUE(gPanels.promptActive);
        Frame();
    }
    bool SavedPositionWritten() { return game_.ReadSettingsFile().find("SavedPosition") != std::string::npos; }
};

// Whatever the prompt takes, key or button, binds and does nothing else: not
// in the frame it is taken (though the playback and the windows' keys are
// read before the panels), not while it is held, not on its release.
TEST_F(HeldInputTest, WhatThePromptTakesActsNowhereElse) {
    struct Case {
        const char* what;
        std::function<void()> prepare;  // before the prompt opens
        std::function<void(bool down)> press;
        KeyCode bound;
        std::function<bool()> actedElsewhere;
    };
    const Case cases[] = {
        {"Space, the Play key, with a track paused", [this] { LoadFirstTrack(); },
         [this](bool down) { down ? Hold(vk::Space) : Release(vk::Space); }, vk::Space,
         [] { return gPlayback == nullptr || !gPlayback->paused; }},
        {"Num *, the animation windows' key", [] {},
         [this](bool down) { down ? Hold(vk::NumStar) : Release(vk::NumStar); }, vk::NumStar,
         [] { return gPanels.animationShown; }},
        {"the left button over \"Open\" with a file chosen",
         [this] {
             ShowAnimationWindows();
             ClickListRow(0);
         },
         [this](bool down) {
             if (down) PointInWindow(gPanels.loadWindow, gPanels.openButton);
             hostsim::SetMouseButton(0, down);
         },
         kMouseLeft, [] { return gPanels.animState != kAnimStateFiles; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.prepare();
        OpenPrompt(kZoomPlusButton);
        c.press(true);
        for (int i = 0; i < 4; ++i) {
            Frame();
            EXPECT_FALSE(c.actedElsewhere()) << "frame " << i << " with it held";
        }
        EXPECT_EQ(gSettings.ZoomPlus, c.bound);
        c.press(false);
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_FALSE(c.actedElsewhere()) << "after its release";
        EXPECT_FALSE(gPanels.promptActive);
        TearDown();
    }
}

// A key still down when Enter closes a value field acts only after it has
// been up once: the last digit typed on the keypad does not save the camera
// position, a held Num 9 does not zoom.
TEST_F(HeldInputTest, KeyHeldPastEnterWaitsForItsRelease) {
    struct Case {
        const char* what;
        int held;  // typed last, still down as Enter goes down and up
        float typed;
        std::function<bool()> acted;
    };
    const Case cases[] = {
        {"Num 0 saves the position", vk::Num0, 20, [this] { return SavedPositionWritten(); }},
        {"Num 9 zooms", vk::Num9, 29, [] { return std::fabs(gSettings.Zoom - 29) > 0.5f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ShowSettings();
        GUISlider* zoom = gPanels.sliders[kZoomSlider];
        ClickAt(zoom->x, zoom->y + 25);  // the value opens the field, holding "70"
        ASSERT_NE(zoom->valueField, nullptr);
        Tap(vk::Backspace);
        Tap(vk::Backspace);
        Tap(vk::Num2);
        Hold(c.held);
        Frame();
        Hold(kEnterKey);  // the digit still down
        Frame();
        ASSERT_EQ(zoom->valueField, nullptr);
        Release(kEnterKey);
        for (int i = 0; i < 10; ++i) Frame();
        EXPECT_NEAR(gSettings.Zoom, c.typed, 1e-3);
        EXPECT_FALSE(c.acted());
        Release(c.held);
        Frame();
        EXPECT_FALSE(c.acted());
        EXPECT_NEAR(gSettings.Zoom, c.typed, 1e-3);
        Hold(c.held);  // pressed again: now it acts
        for (int i = 0; i < 10; ++i) Frame();
        Release(c.held);
        Frame();
        EXPECT_TRUE(c.acted());
        TearDown();
    }
}

// A value field opens with the value in as many digits as fit, never cut in
// its exponent, and Enter alone leaves the value exactly as it was, whatever
// a hand put in the file.
TEST_F(HeldInputTest, ValueFieldConfirmedUntouchedKeepsTheValue) {
    for (const char* written : {"0.00003", "0.333333343", "1e-07", "0.5"}) {
        SCOPED_TRACE(written);
        SetUp();
        // The file the plug-in wrote at its first load, edited by hand.
        std::string file = game_.ReadSettingsFile();
        const size_t key = file.find("Mouse_Sens=");
        ASSERT_NE(key, std::string::npos);
        file.replace(key, file.find('\n', key) - key, std::string("Mouse_Sens=") + written);
        game_.WriteSettingsFile(file);
        hostsim::Reset();
        Frame();
        ToggleFreeCamera();
        ShowSettings();
        GUISlider* sens = gPanels.sliders[kMouseSensSlider];
        const float shown = sens->value;
        ASSERT_NEAR(shown, ReadDecimalFloat(written), 1e-7);
        ClickAt(sens->x, sens->y + 25);
        ASSERT_NE(sens->valueField, nullptr);
        const std::string text = sens->valueField->GetText();
        EXPECT_LE(text.size(), 10u);
        EXPECT_NEAR(ReadDecimalFloat(text.c_str()), shown, std::fabs(shown) * 1e-4) << text;
        Tap(kEnterKey);
        ASSERT_EQ(sens->valueField, nullptr);
        EXPECT_EQ(sens->value, shown);
        EXPECT_EQ(gSettings.Mouse_Sens, shown);
        TearDown();
    }
}

// The widgets of a view act only on a press that began while the view was
// shown. A press held as the view appears is theirs only once released; the
// frame of its release included.
TEST_F(HeldInputTest, PressBegunWhileHiddenIsNotTheViewsPress) {
    struct Case {
        const char* what;
        int viewKey;
        std::function<void()> point;       // with the view shown
        std::function<void()> afterShown;  // the button still down
        std::function<bool()> acted;
    };
    const auto zoomKnob = [this](float dx) {
        const GUISlider* zoom = gPanels.sliders[kZoomSlider];
        PointAt(zoom->x + zoom->knobOffset + dx, zoom->y);
    };
    const Case cases[] = {
        {"released over \"Defaults\"", vk::NumSlash, [this] { PointAtButton(kDefaultsButton); },
         [] {}, [] { return std::fabs(gSettings.Move - 25) > 0.01f; }},
        {"held over the Zoom knob and moved", vk::NumSlash, [&] { zoomKnob(0); },
         [&] { zoomKnob(40); }, [] { return std::fabs(gSettings.Zoom - 70) > 0.5f; }},
        {"released over \"Open\" with a file chosen", vk::NumStar,
         [this] {
             ClickListRow(0);
             PointInWindow(gPanels.loadWindow, gPanels.openButton);
         },
         [] {}, [] { return gPanels.animState != kAnimStateFiles; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ShowSettings();
        gPanels.sliders[0]->SetValue(25);  // "Camera Speed" off its default, so that "Defaults" shows
        if (c.viewKey == vk::NumStar) {
            Tap(vk::NumSlash);
            ShowAnimationWindows();
        }
        c.point();
        Tap(c.viewKey);  // hidden (the settings saved with 25)
        const std::string saved = game_.ReadSettingsFile();
        hostsim::SetMouseButton(0, true);  // pressed in the game
        Frame();
        Tap(c.viewKey);  // shown with the button down
        c.afterShown();
        Frame();
        hostsim::SetMouseButton(0, false);
        Frame();
        Frame();
        EXPECT_FALSE(c.acted());
        EXPECT_EQ(game_.ReadSettingsFile(), saved);
        TearDown();
    }
}

// The release of a press begun while hidden is no click either: an open value
// field keeps the keyboard.
TEST_F(HeldInputTest, ReleaseOfAPressBegunWhileHiddenKeepsAFieldFocused) {
    ShowSettings();
    GUISlider* zoom = gPanels.sliders[kZoomSlider];
    ClickAt(zoom->x, zoom->y + 25);
    ASSERT_NE(zoom->valueField, nullptr);
    PointAt(zoom->x + 200, zoom->y + 200);  // away from the field
    ToggleFreeCamera();  // the field takes the keyboard: Alt + C hides the views
    hostsim::SetMouseButton(0, true);
    Frame();
    ToggleFreeCamera();
    ASSERT_TRUE(gPanels.settingsShown);
    hostsim::SetMouseButton(0, false);
    Frame();
    ASSERT_NE(zoom->valueField, nullptr);
    EXPECT_EQ(zoom->valueField->focused, 1);
    ClickHere();  // a click of the view's own takes the focus
    EXPECT_EQ(zoom->valueField == nullptr || zoom->valueField->focused == 0, true);
}

// A GUI key bound to the left button shows the window with a click, and the
// click's release over the GUI binding button does not open its prompt again.
TEST_F(HeldInputTest, GuiOnTheLeftButtonDoesNotReopenItsPrompt) {
    OpenPrompt(kGuiButton);
    ClickHere();  // the cursor still on the GUI button: binds the left button
    ASSERT_EQ(gSettings.GUI, kMouseLeft);
    Frame();
    ASSERT_FALSE(gPanels.promptActive);
    ClickHere();  // hides the window
    ASSERT_FALSE(gPanels.settingsShown);
    ClickHere();  // shows it, released over the GUI button
    EXPECT_TRUE(gPanels.settingsShown);
    Frame();
    EXPECT_FALSE(gPanels.promptActive);
}

// On the first start of a 4:3 game the windows take their place for it: the
// game resets before the plug-in's first frame builds them.
TEST_F(HeldInputTest, WindowsStartInTheirPlaceBeforeTheFirstReset) {
    for (const auto& size : {std::pair{640, 480}, std::pair{1024, 768}, std::pair{1280, 720}}) {
        SCOPED_TRACE(size.first);
        TearDown();
        hostsim::NewHost({});
        *hostsim::Table().HostScreenWidth = size.first;
        *hostsim::Table().HostScreenHeight = size.second;
        Attach();
        hostsim::Reset();
        Frame();
        const bool narrow = size.first * 10 < size.second * 16;
        EXPECT_EQ(gPanels.loadWindow->x, narrow ? 280 : 700);
        EXPECT_EQ(gPanels.loadWindow->y, narrow ? 680 : 600);
        EXPECT_EQ(gPanels.controlWindow->x, gPanels.loadWindow->x);
        EXPECT_EQ(gPanels.controlWindow->y, gPanels.loadWindow->y);
    }
}

// Another module that fills the queue before us leaves room for nothing but
// our cursor: the last command is still the cursor, over everything.
TEST_F(HeldInputTest, CursorKeepsTheLastPlaceInAFullQueue) {
    ShowSettings();
    for (const int before : {0, kDrawQueueCapacity - 10, kDrawQueueCapacity - 1, kDrawQueueCapacity}) {
        SCOPED_TRACE(before);
        DrawQueueRoot& queue = *hostsim::Table().DrawQueue;
        hostsim::MoveMouse(0.01f, 0);
        // The queue already holds `before` commands of someone else's when we run.
        hostsim::SetFrameRenderer(nullptr, nullptr);
        queue.count = before;
        Frame();
        const auto& drawn = hostsim::LastFrameCommands();
        ASSERT_FALSE(drawn.empty());
        const DrawCommand& last = drawn.back();
        const float cursorLeft = ToScreenX(gCursor.x);
        EXPECT_EQ(last.vertices[0].x, cursorLeft);
        EXPECT_EQ(last.vertices[0].u, 0.9375f);
        EXPECT_EQ(last.vertices[0].v, 0.9375f);
        EXPECT_LE(drawn.size(), static_cast<size_t>(kDrawQueueCapacity));
    }
}

}  // namespace

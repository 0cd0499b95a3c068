// The soak: the simulated host with the real plug-in and toolkit for many
// frames of seeded random input (keys, mouse, wheel, host resets, screen
// sizes, the mode switch, the panels and the prompt, animation files coming
// and going, the settings file edited by hand between frames). Every frame
// queues fewer than the queue's 1000 commands and leaves a finite camera
// matrix; the settings file always reads back as numbers. Sanitizer reports
// and leaks end the asan run. PX_SOAK_FRAMES (default 20 000) and
// PX_SOAK_SEED (default 1) choose the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/hostsim.h"
#include "os/win32.h"
#include "panel_fixture.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

constexpr int kKeys[] = {vk::I,    vk::J,    vk::K,    vk::L,    vk::NumPlus, vk::NumMinus, vk::Num2,
                         vk::Num4, vk::Num6, vk::Num8, vk::Num7, vk::Num9,    vk::Num5,     vk::Space,
                         vk::NumSlash, vk::NumStar, vk::Num0, vk::NumDot, vk::Backspace, vk::N};
constexpr int kScreens[][2] = {{1280, 720}, {640, 480}, {1920, 1080}, {320, 200}, {3840, 2160}, {1024, 1024}};
// Keys the plug-in writes, by section: each must read as a finite number.
constexpr const char* kOwnedKeys[][2] = {{"Speed", "Move"},        {"Speed", "Zoom"},      {"Speed", "Mouse_Sens"},
                                         {"Options", "Shake"},     {"Options", "UseMouse"}, {"Keys", "Forward"},
                                         {"Keys", "Play"},         {"SavedPosition", "pX"}};

struct Tally {
    int resets = 0, screens = 0, toggles = 0, edits = 0, fileChanges = 0;
    int framesWithSettings = 0, framesWithPrompt = 0, framesWithAnimation = 0;
    size_t peakCommands = 0;
};

class SoakTest : public PanelTest {
protected:
    std::mt19937 rng_{static_cast<unsigned>(EnvInt("PX_SOAK_SEED", 1))};

    bool OneIn(unsigned n) { return rng_() % n == 0; }
    int Below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    fs::path AnimationFolder() const { return game_.Path() / "CLEO" / "Pelorix"; }

    // A copy of the demo, a damaged copy, or a file taken away.
    void ChangeAnimationFiles() {
        const std::string name = "soak" + std::to_string(Below(6)) + ".pxr";
        switch (Below(3)) {
            case 0: AddAnimationFile(name, DemoAnimationBytes()); break;
            case 1: {
                std::string bytes = DemoAnimationBytes();
                bytes.resize(static_cast<size_t>(Below(static_cast<int>(bytes.size()))));
                if (!bytes.empty()) bytes[static_cast<size_t>(Below(static_cast<int>(bytes.size())))] ^= 0x5A;
                AddAnimationFile(name, bytes);
                break;
            }
            default: fs::remove(AnimationFolder() / name); break;
        }
    }

    // What a user does to the file in a text editor: comments, sections of
    // their own, odd spacing, other numbers, lines taken out.
    void EditSettingsByHand() {
        std::string text = game_.ReadSettingsFile();
        switch (Below(4)) {
            case 0: text += "; note " + std::to_string(Below(100)) + "\r\n"; break;
            case 1: text += "[Mine]\r\n  colour   =  blue \r\n"; break;
            case 2: text += "[Speed]\r\n  Move  =  " + std::to_string(Below(40)) + ".5 \r\n"; break;
            default: {
                std::vector<std::string> lines;
                std::istringstream in(text);
                for (std::string line; std::getline(in, line);) lines.push_back(line);
                if (!lines.empty()) lines.erase(lines.begin() + Below(static_cast<int>(lines.size())));
                text.clear();
                for (const std::string& line : lines) text += line + "\n";
            }
        }
        game_.WriteSettingsFile(text);
    }

    // Clicks a key-binding button, which opens the prompt: the cursor moves
    // onto it in one frame, the left button goes down in the next and up in
    // the one after.
    void ClickAKeyBindingButton() {
        const GUIButton* button = gPanels.buttons[Below(kKeyBindingButtonCount)];
        const float scale = *hostsim::Table().MouseSensitivity * 500;
        hostsim::SetMouseButton(0, false);
        hostsim::MoveMouse((button->x - gCursor.x) / scale, -(button->y - gCursor.y) / scale);
        hostsim::Frame(16);
        hostsim::SetMouseButton(0, true);
        hostsim::Frame(16);
        hostsim::SetMouseButton(0, false);
    }

    void ExpectSettingsReadable() {
        const fs::path file = game_.SettingsFile();
        if (!fs::exists(file)) return;
        ASSERT_TRUE(fs::is_regular_file(file));
        for (const auto& key : kOwnedKeys) {
            char value[64];
            if (os::GetPrivateProfileStringA(key[0], key[1], "", value, sizeof value, file.c_str()) == 0) continue;
            char* end = nullptr;
            const double number = std::strtod(value, &end);
            EXPECT_TRUE(end != value && std::isfinite(number)) << key[1] << "=" << value;
        }
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
};

TEST_F(SoakTest, RandomInputKeepsEveryPromise) {
    const int frames = EnvInt("PX_SOAK_FRAMES", 20000);
    StartWithPanels();
    Tally tally;
    bool togglePressed = false;
    for (int frame = 0; frame < frames; ++frame) {
        if (togglePressed) {
            Release(vk::Alt);
            Release(vk::C);
            togglePressed = false;
        } else if (OneIn(3000)) {
            Hold(vk::Alt);
            Hold(vk::C);
            togglePressed = true;
            ++tally.toggles;
        }
        if (OneIn(6)) hostsim::SetKey(kKeys[Below(std::size(kKeys))], OneIn(2));
        if (OneIn(3)) hostsim::MoveMouse(static_cast<float>(Below(41) - 20), static_cast<float>(Below(41) - 20));
        if (OneIn(40)) hostsim::SetMouseButton(Below(3), OneIn(2));
        if (gPanels.settingsShown && !gPanels.promptActive && OneIn(200)) ClickAKeyBindingButton();
        if (OneIn(60)) hostsim::TurnWheel(OneIn(2));
        if (OneIn(2500)) {
            hostsim::Reset();
            ++tally.resets;
        }
        if (OneIn(2000)) {
            const auto& size = kScreens[Below(std::size(kScreens))];
            *hostsim::Table().HostScreenWidth = size[0];
            *hostsim::Table().HostScreenHeight = size[1];
            ++tally.screens;
        }
        if (OneIn(500)) {
            ChangeAnimationFiles();
            ++tally.fileChanges;
        }
        if (OneIn(700)) {
            EditSettingsByHand();
            ++tally.edits;
        }

        hostsim::Frame(static_cast<uint32_t>(1 + Below(50)));

        const size_t commands = hostsim::LastFrameCommands().size();
        tally.peakCommands = std::max(tally.peakCommands, commands);
        ASSERT_LT(commands, static_cast<size_t>(kDrawQueueCapacity)) << "frame " << frame;
        const Matrix& m = *hostsim::Table().HostCameraMatrix;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) ASSERT_TRUE(std::isfinite(m.At(r, c))) << "frame " << frame;
        tally.framesWithSettings += gPanels.settingsShown;
        tally.framesWithPrompt += gPanels.promptActive;
        tally.framesWithAnimation += gPanels.animationShown;
        if (frame % 500 == 0) ExpectSettingsReadable();
    }
    ExpectSettingsReadable();
    std::printf(
        "soak: %d frames, seed %d: %d resets, %d screen sizes, %d mode switches, %d settings edits, %d file changes; "
        "frames with settings %d, prompt %d, animation windows %d; peak %zu draw commands\n",
        frames, EnvInt("PX_SOAK_SEED", 1), tally.resets, tally.screens, tally.toggles, tally.edits, tally.fileChanges,
        tally.framesWithSettings, tally.framesWithPrompt, tally.framesWithAnimation, tally.peakCommands);
}

}  // namespace

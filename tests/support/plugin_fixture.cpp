/*
 * Gives a test its own temporary game directory, a new simulated host and cleared plug-in state.
 * The directory is a member of the fixture, so it exists before SetUp and outlives TearDown: the
 * plug-in's state is released while that directory is still the current one. The same reset runs
 * before and after a test.
 */
#include "plugin_fixture.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "animation/animation.h"
#include "animation/playback.h"
#include "camera/attachment.h"
#include "camera/camera_state.h"
#include "core/crt_rand.h"
#include "core/driver.h"
#include "panels/panel_state.h"
#include "panels/panels.h"
#include "settings/keys.h"
#include "settings/settings.h"

namespace fs = std::filesystem;

GameDirectory::GameDirectory() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "pelorix-game-XXXXXX").string();
    // mkdtemp writes the real name over the X's, hence the writable string. Aborting keeps a test
    // from running in the caller's own directory.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    fs::create_directories(path_ / "CLEO" / "Pelorix");
    fs::current_path(path_);
}

GameDirectory::~GameDirectory() {
    std::error_code ignored;
    // Leave the directory before deleting it; the error codes keep the destructor from throwing.
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

std::string GameDirectory::ReadSettingsFile() const {
    std::ifstream in(SettingsFile(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void GameDirectory::WriteSettingsFile(const std::string& text) const {
    std::ofstream(SettingsFile(), std::ios::binary) << text;
}

void ResetPluginGlobals() {
    gDriver = {};
    gSettings = {};
    gCamera = {};
    ReleasePanels();
    gGameDirectory[0] = '\0';
    gSettingsPath[0] = '\0';
    gAnimationFolder[0] = '\0';
    delete gPlayback;
    // The next reset deletes this pointer again, so it must be null by then.
    gPlayback = nullptr;
    SetCrtRandState(1);
    ForgetHeldBackKeys();
    SetTypingInField(false);
}

void PluginTest::SetUp() {
    hostsim::NewHost(Config());
    ResetPluginGlobals();
}

void PluginTest::TearDown() { ResetPluginGlobals(); }

hostsim::HostConfig PluginTest::Config() const { return {}; }

void PluginTest::Attach() { PluginAttach(); }

void PluginTest::ToggleFreeCamera() {
    Hold(vk::Alt);
    Hold(vk::C);
    Frame();
    // The frame after the release shows the keys up; without it, two calls in a row would look
    // like one long press.
    Release(vk::Alt);
    Release(vk::C);
    Frame();
}

void PluginTest::StartFreeCamera() {
    Attach();
    Frame();
    ToggleFreeCamera();
}

bool MatricesNear(const Matrix& a, const Matrix& b, float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(a.At(r, c) - b.At(r, c)) > tolerance) return false;
    return true;
}

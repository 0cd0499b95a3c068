// The frame driver: clock, first-frame initialisation, the Alt + C switch and
// the host reset, driven through the real callbacks on the simulated host.
#include <cmath>
#include <filesystem>

#include "camera/camera_state.h"
#include "core/driver.h"
#include "animation/animation.h"
#include "panels/panel_state.h"
#include "host_word.h"
#include "plugin_fixture.h"
#include "settings/settings.h"

namespace {

class DriverTest : public PluginTest {};

TEST_F(DriverTest, AttachTakesTheGameDirectoryAndFirstFrameCreatesTheSettings) {
    Attach();
    EXPECT_EQ(std::filesystem::path(gGameDirectory), game_.Path());
    EXPECT_FALSE(std::filesystem::exists(game_.SettingsFile()));  // nothing happens before the first frame
    Frame();
    EXPECT_TRUE(gDriver.initDone);
    EXPECT_TRUE(std::filesystem::exists(game_.SettingsFile()));
    EXPECT_EQ(gSettings.toggleKey, 67);
}

struct ClockCase {
    const char* name;
    uint32_t lastTimeMs;
    uint32_t hostTimeBefore;
    uint32_t step;
    int32_t expectedDelta;
};

class DriverClock : public DriverTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(DriverClock, FrameDeltaIsTheSignedDifference) {
    const ClockCase& c = GetParam();
    Attach();
    *hostsim::Table().HostTimeMs = c.hostTimeBefore;
    gDriver.lastTimeMs = c.lastTimeMs;
    Frame(c.step);
    EXPECT_EQ(gDriver.frameDeltaMs, c.expectedDelta);
    EXPECT_EQ(gDriver.lastTimeMs, c.hostTimeBefore + c.step);
}

INSTANTIATE_TEST_SUITE_P(Cases, DriverClock,
                         ::testing::Values(ClockCase{"first_frame", 0, 5000, 16, 5016},
                                           ClockCase{"steady", 1000, 1000, 16, 16},
                                           ClockCase{"wraps_round", 0xFFFFFFF0u, 0xFFFFFFF0u, 32, 32},
                                           ClockCase{"jumps_back", 9000, 4000, 16, -4984}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DriverTest, HeldAltAndCToggleOnceUntilCIsPressedAgain) {
    Attach();
    Frame();
    Hold(vk::Alt);
    Hold(vk::C);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(gDriver.active);
    Release(vk::C);
    Frame();
    EXPECT_TRUE(gDriver.active);  // Alt still held, C released: nothing
    Hold(vk::C);
    Frame();
    EXPECT_FALSE(gDriver.active);
}

TEST_F(DriverTest, CFirstThenAltTogglesWhenAltGoesDown) {
    Attach();
    Frame();
    Hold(vk::C);
    Frame();
    Frame();
    EXPECT_FALSE(gDriver.active);
    Hold(vk::Alt);
    Frame();
    EXPECT_TRUE(gDriver.active);
}

TEST_F(DriverTest, ToggleRunsBeforeTheCameraWork) {
    Attach();
    Frame();
    Hold(vk::Alt);
    Hold(vk::C);
    Frame();  // switches on: the takeover already runs in this frame
    EXPECT_TRUE(hostsim::CameraPatched());
    EXPECT_EQ(hostsim::CameraParameterCalls(), 1);
    EXPECT_FLOAT_EQ(hostsim::LastCameraParameter(), 0.03f);
    Release(vk::C);
    Frame();
    EXPECT_EQ(hostsim::CameraParameterCalls(), 2);
    Hold(vk::C);
    Frame();  // switches off: none of the camera work runs
    EXPECT_EQ(hostsim::CameraParameterCalls(), 2);
    EXPECT_FALSE(hostsim::CameraPatched());
}

// The host's camera set by hand to pitch 20 and yaw 30 (no roll): forward
// (-cos 20 sin 30, cos 20 cos 30, sin 20), right (cos 30, sin 30, 0) stored
// negated, up = right x forward. Read back, a pitch p gives 360 + p.
TEST_F(DriverTest, EnteringTakesTheHostPose) {
    hostsim::SetPlayer(-1);  // the host camera follows nobody and stays put
    Attach();
    Frame();
    constexpr double kRad = 3.14159265358979323846 / 180;
    const double cp = std::cos(20 * kRad), sp = std::sin(20 * kRad), cy = std::cos(30 * kRad), sy = std::sin(30 * kRad);
    Matrix& host = *hostsim::Table().HostCameraMatrix;
    host.SetRow(0, {float(-cy), float(-sy), 0});
    host.SetRow(1, {float(-cp * sy), float(cp * cy), float(sp)});
    host.SetRow(2, {float(sy * sp), float(-cy * sp), float(cp)});
    host.SetRow(3, {12.5f, -7, 3});
    ToggleFreeCamera();
    EXPECT_NEAR(gCamera.angles[0], 380.0f, 1e-4);
    EXPECT_NEAR(gCamera.angles[2], 30.0f, 1e-4);
    EXPECT_EQ(gCamera.position[0], 12.5f);
    EXPECT_EQ(gCamera.position[1], -7.0f);
    EXPECT_EQ(gCamera.position[2], 3.0f);
}

// Speeds are cleared only by the first frame after load or reset: a camera
// that was moving when the mode was left moves on when it is entered again.
TEST_F(DriverTest, EnteringKeepsTheSpeeds) {
    StartFreeCamera();
    ToggleFreeCamera();  // off
    gCamera.forwardSpeed = 7;
    gCamera.verticalSpeed = 1;
    gCamera.yawRate = 3;
    gCamera.pitchRate = 2;
    Hold(vk::Alt);
    Hold(vk::C);
    Frame(20);  // on, and this frame's flight already runs: coasting by 0.1 and 0.05
    EXPECT_TRUE(gDriver.active);
    EXPECT_NEAR(gCamera.forwardSpeed, 6.9f, 1e-5);
    EXPECT_NEAR(gCamera.verticalSpeed, 0.95f, 1e-5);
    EXPECT_EQ(gCamera.yawRate, 3.0f);  // mouse look leaves the keyboard rates alone
    EXPECT_EQ(gCamera.pitchRate, 2.0f);
}

TEST_F(DriverTest, FirstFrameAfterLoadOrResetHidesTheSettings) {
    Attach();
    gPanels.settingsShown = true;
    Frame();
    EXPECT_FALSE(gPanels.settingsShown);
    gPanels.settingsShown = true;
    Frame();
    EXPECT_TRUE(gPanels.settingsShown);  // only the first frame
    hostsim::Reset();
    Frame();
    EXPECT_FALSE(gPanels.settingsShown);
}

TEST_F(DriverTest, EnteringWithACharacterAttachedKeepsTheRelativePose) {
    StartFreeCamera();
    ToggleFreeCamera();  // off again
    gCamera.attachedCharacter = HostAddr::Of(hostsim::Character(1));
    gCamera.angles[2] = 12.0f;
    gCamera.position[1] = -4.0f;
    ToggleFreeCamera();
    EXPECT_TRUE(gDriver.active);
    EXPECT_FLOAT_EQ(gCamera.angles[2], 12.0f);
    EXPECT_FLOAT_EQ(gCamera.position[1], -4.0f);
}

TEST_F(DriverTest, LeavingResetsFieldOfViewReleasesPatchAndSavesSettings) {
    StartFreeCamera();
    *hostsim::Table().HostCameraFovFrom = 33.0f;
    gSettings.Move = 42.0f;
    Hold(vk::Alt);
    Hold(vk::C);
    Frame();
    EXPECT_FALSE(gDriver.active);
    EXPECT_EQ(LoadHostWord(hostsim::Table().HostCameraFovOverride), 1u);
    EXPECT_FLOAT_EQ(*hostsim::Table().HostCameraFovFrom, 70.0f);
    EXPECT_FLOAT_EQ(*hostsim::Table().HostCameraFovTo, 70.0f);
    EXPECT_FALSE(hostsim::CameraPatched());
    EXPECT_NE(game_.ReadSettingsFile().find("Move=42"), std::string::npos);
}

TEST_F(DriverTest, ResetReloadsSettingsAndReleasesThePatchOnTheNextFrame) {
    StartFreeCamera();
    gCamera.forwardSpeed = 7.0f;
    *hostsim::Table().HostCameraFovFrom = 33.0f;
    hostsim::Reset();
    EXPECT_FALSE(gDriver.active);
    EXPECT_FALSE(gDriver.initDone);
    EXPECT_TRUE(hostsim::CameraPatched());  // until the next frame's initialisation
    EXPECT_EQ(std::string(gAnimationFolder), game_.Path().string() + "\\CLEO\\Pelorix\\");

    game_.WriteSettingsFile("[Speed]\nMove=3\n");
    Frame();
    EXPECT_FALSE(hostsim::CameraPatched());
    EXPECT_FLOAT_EQ(gSettings.Move, 3.0f);
    EXPECT_EQ(gCamera.forwardSpeed, 0.0f);
    EXPECT_FLOAT_EQ(*hostsim::Table().HostCameraFovFrom, 33.0f);  // the field of view is left alone
}

TEST_F(DriverTest, ModeOffRunsNothingButClockAndKeys) {
    Attach();
    Frame();
    hostsim::RunFor(500);
    EXPECT_FALSE(hostsim::CameraPatched());
    EXPECT_EQ(hostsim::CameraParameterCalls(), 0);
    EXPECT_TRUE(hostsim::LastFrameCommands().empty());
}

}  // namespace

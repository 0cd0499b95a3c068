// The frame driver: clock, first-frame initialisation, the Alt + C switch and
// the host reset, driven through the real callbacks on the simulated host.
#include <filesystem>

#include "camera/camera_state.h"
#include "core/driver.h"
#include "animation/animation.h"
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

TEST_F(DriverTest, EnteringTakesTheHostPose) {
    Attach();
    Frame();
    const Matrix host = *hostsim::Table().HostCameraMatrix;
    float expected[3];
    AnglesFromMatrix(host, expected);
    ToggleFreeCamera();
    EXPECT_FLOAT_EQ(gCamera.angles[0], expected[0]);
    EXPECT_FLOAT_EQ(gCamera.angles[2], expected[2]);
    EXPECT_FLOAT_EQ(gCamera.position[0], host.At(3, 0));
    EXPECT_FLOAT_EQ(gCamera.position[1], host.At(3, 1));
    EXPECT_FLOAT_EQ(gCamera.position[2], host.At(3, 2));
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
    EXPECT_EQ(*hostsim::Table().HostCameraFovOverride, 1u);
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

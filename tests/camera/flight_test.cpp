// Flying the free camera, frame by frame through the frame callback.
#include <cmath>

#include "camera/camera_state.h"
#include "core/driver.h"
#include "panels/panel_state.h"
#include "plugin_fixture.h"
#include "settings/settings.h"

namespace {

class FlightTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        StartFreeCamera();
        // A known start: level, looking along +Y, at the origin, at rest.
        gCamera.angles[0] = 0;
        gCamera.angles[1] = 0;
        gCamera.angles[2] = 0;
        SetCameraPosition({0, 0, 0});
    }
    // Frames of 20 ms: 50 a second.
    void RunSeconds(double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 50)); ++i) Frame(20);
    }
    // Frames of a 60 Hz display on a millisecond clock: 17, 17, 16.
    void Run60Hz(int frames) {
        for (int i = 0; i < frames; ++i) Frame(i % 3 == 2 ? 16 : 17);
    }
};

// One 20 ms frame from a given state, with keyboard look. With the default
// settings a frame brings: horizontal acceleration 5 * 0.02 = 0.1, vertical
// 2.5 * 0.02 = 0.05, look acceleration 45 * 0.02 = 0.9, heading turn
// 60 * 0.02 = 1.2 degrees. The forward key's direction is exactly 0 relative
// to the yaw, so the differences below are exact.
struct FlightStart {
    float yaw, heading, forwardSpeed;
    bool wasMoving, braking;
    float verticalSpeed, yawRate, pitchRate;
};
struct FlightExpected {
    bool braking;
    float heading, forwardSpeed, verticalSpeed, yawRate, pitchRate, yaw, pitch;
    Vector3 position;
};
struct FlightRow {
    const char* what;
    FlightStart start;
    std::vector<int> keys;
    FlightExpected expected;
};

// sin and cos of the 1.2 degrees the heading turns in one frame, times the
// 5.1 * 0.02 = 0.102 units the camera moves along it.
constexpr float kSide = 0.0021362f;   // 0.102 * sin(1.2 deg)
constexpr float kAhead = 0.1019776f;  // 0.102 * cos(1.2 deg)

TEST_F(FlightTest, OneFrameFromAGivenState) {
    const FlightRow rows[] = {
        // Keys 90 to 270 degrees away from a moving heading brake, the bounds included.
        {"brakes at exactly 90", {90, 0, 5, false, false, 0, 0, 0}, {vk::I},
         {true, 0, 4.8f, 0, 0, 0, 90, 0, {0, 0.096f, 0}}},
        {"brakes at exactly 270", {270, 0, 5, false, false, 0, 0, 0}, {vk::I},
         {true, 0, 4.8f, 0, 0, 0, 270, 0, {0, 0.096f, 0}}},
        {"turns left just inside 90", {89.5f, 0, 5, false, false, 0, 0, 0}, {vk::I},
         {false, 1.2f, 5.1f, 0, 0, 0, 89.5f, 0, {-kSide, kAhead, 0}}},
        {"turns right just beyond 270", {270.5f, 0, 5, false, false, 0, 0, 0}, {vk::I},
         {false, -1.2f, 5.1f, 0, 0, 0, 270.5f, 0, {kSide, kAhead, 0}}},
        {"turns clockwise at exactly 180", {180, 0, 5, true, false, 0, 0, 0}, {vk::I},
         {false, -1.2f, 5.1f, 0, 0, 0, 180, 0, {kSide, kAhead, 0}}},
        // Vertical speed.
        {"climb stops at the top speed", {0, 0, 0, false, false, 4.99f, 0, 0}, {vk::NumPlus},
         {false, 0, 0, 5, 0, 0, 0, 0, {0, 0, 0.1f}}},
        {"descent stops at the top speed", {0, 0, 0, false, false, -4.99f, 0, 0}, {vk::NumMinus},
         {false, 0, 0, -5, 0, 0, 0, 0, {0, 0, -0.1f}}},
        {"climbing against a descent: twice the acceleration", {0, 0, 0, false, false, -1, 0, 0}, {vk::NumPlus},
         {false, 0, 0, -0.9f, 0, 0, 0, 0, {0, 0, -0.018f}}},
        // Keyboard look: each key's sign, the top rate, easing back.
        {"MouseX+ turns clockwise", {0, 0, 0, false, false, 0, 0, 0}, {vk::Num6},
         {false, 0, 0, 0, -0.9f, 0, -0.018f, 0, {0, 0, 0}}},
        {"MouseX- turns counter-clockwise", {0, 0, 0, false, false, 0, 0, 0}, {vk::Num4},
         {false, 0, 0, 0, 0.9f, 0, 0.018f, 0, {0, 0, 0}}},
        {"MouseY+ looks up", {0, 0, 0, false, false, 0, 0, 0}, {vk::Num8},
         {false, 0, 0, 0, 0, 0.9f, 0, 0.018f, {0, 0, 0}}},
        {"MouseY- looks down", {0, 0, 0, false, false, 0, 0, 0}, {vk::Num2},
         {false, 0, 0, 0, 0, -0.9f, 0, -0.018f, {0, 0, 0}}},
        {"look rate stops at its top", {0, 0, 0, false, false, 0, -89.5f, 0}, {vk::Num6},
         {false, 0, 0, 0, -90, 0, -1.8f, 0, {0, 0, 0}}},
        {"look rates ease back by the acceleration", {0, 0, 0, false, false, 0, 1.5f, -1.5f}, {},
         {false, 0, 0, 0, 0.6f, -0.6f, 0.012f, -0.012f, {0, 0, 0}}},
        {"look rates ease to exactly 0, not past it", {0, 0, 0, false, false, 0, 0.5f, -0.5f}, {},
         {false, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0}}},
        // The look turns first, then the keys take their direction from it.
        {"look before direction", {0, 0, 0, false, false, 0, 0, 0}, {vk::Num4, vk::I},
         {false, 0.018f, 0.1f, 0, 0.9f, 0, 0.018f, 0, {-6.3e-7f, 0.002f, 0}}},
    };
    for (const FlightRow& row : rows) {
        SCOPED_TRACE(row.what);
        gSettings.UseMouse = false;
        const FlightStart& s = row.start;
        gCamera.angles[0] = 0;
        gCamera.angles[2] = s.yaw;
        gCamera.heading = s.heading;
        gCamera.forwardSpeed = s.forwardSpeed;
        gCamera.moving = s.wasMoving;
        gCamera.braking = s.braking;
        gCamera.verticalSpeed = s.verticalSpeed;
        gCamera.yawRate = s.yawRate;
        gCamera.pitchRate = s.pitchRate;
        SetCameraPosition({0, 0, 0});
        for (int key : row.keys) Hold(key);
        Frame(20);
        for (int key : row.keys) Release(key);

        const FlightExpected& e = row.expected;
        EXPECT_EQ(gCamera.braking, e.braking);
        EXPECT_NEAR(gCamera.heading, e.heading, 1e-5);
        EXPECT_NEAR(gCamera.forwardSpeed, e.forwardSpeed, 1e-5);
        EXPECT_NEAR(gCamera.verticalSpeed, e.verticalSpeed, 1e-5);
        EXPECT_NEAR(gCamera.yawRate, e.yawRate, 1e-5);
        EXPECT_NEAR(gCamera.pitchRate, e.pitchRate, 1e-5);
        EXPECT_NEAR(gCamera.angles[2], e.yaw, 1e-5);
        EXPECT_NEAR(gCamera.angles[0], e.pitch, 1e-5);
        EXPECT_NEAR(gCamera.position[0], e.position.x, 1e-6);
        EXPECT_NEAR(gCamera.position[1], e.position.y, 1e-6);
        EXPECT_NEAR(gCamera.position[2], e.position.z, 1e-6);
    }
}

TEST_F(FlightTest, ForwardFromRestReachesTopSpeedInTwoSecondsAndCoastsBack) {
    Hold(vk::I);
    RunSeconds(1);
    EXPECT_NEAR(gCamera.forwardSpeed, 5.0f, 1e-4);
    RunSeconds(1);
    EXPECT_NEAR(gCamera.forwardSpeed, 10.0f, 1e-4);
    // Each 20 ms frame adds 0.1 to the speed, then moves by speed * 0.02:
    // 0.002 * (1 + 2 + ... + 100).
    EXPECT_NEAR(gCamera.position[1], 0.002 * 5050, 1e-3);
    EXPECT_NEAR(gCamera.position[0], 0, 1e-4);

    Release(vk::I);
    const float heading = gCamera.heading;
    RunSeconds(1);
    EXPECT_NEAR(gCamera.forwardSpeed, 5.0f, 1e-3);
    RunSeconds(1);
    EXPECT_EQ(gCamera.forwardSpeed, 0.0f);
    EXPECT_EQ(gCamera.heading, heading);
    // Coasting: 0.002 * (99 + 98 + ... + 0) further along the same line.
    EXPECT_NEAR(gCamera.position[1], 0.002 * 5050 + 0.002 * 4950, 2e-3);
}

TEST_F(FlightTest, ForwardAndBackwardTogetherCoast) {
    gCamera.forwardSpeed = 4;
    Hold(vk::I);
    Hold(vk::K);
    Frame(20);
    EXPECT_FALSE(gCamera.moving);
    EXPECT_NEAR(gCamera.forwardSpeed, 3.9f, 1e-5);
}

TEST_F(FlightTest, KeysSetTheTargetHeadingRelativeToTheView) {
    struct Case {
        std::vector<int> keys;
        float expected;  // relative to the yaw
    };
    const Case cases[] = {{{vk::I}, 0}, {{vk::L}, -90}, {{vk::J}, 90}, {{vk::I, vk::L}, -45}, {{vk::K, vk::J}, 135}};
    for (const Case& c : cases) {
        gCamera.angles[2] = 30;
        for (int key : c.keys) Hold(key);
        Frame(20);
        // The same direction, up to whole turns.
        EXPECT_NEAR(std::remainder(gCamera.targetHeading - 30 - c.expected, 360.0f), 0, 1e-4);
        for (int key : c.keys) Release(key);
    }
    Hold(vk::K);
    Frame(20);
    EXPECT_NEAR(std::fabs(gCamera.targetHeading - gCamera.angles[2]), 180, 1e-4);
}

TEST_F(FlightTest, FromRestAnyKeyTakesItsHeadingAtOnce) {
    gCamera.angles[2] = 10;
    Hold(vk::L);
    Frame(20);
    EXPECT_NEAR(gCamera.heading, -80, 1e-4);
    EXPECT_FALSE(gCamera.braking);
}

TEST_F(FlightTest, ReversalAfterAKeylessFrameBrakesThenSnapsRound) {
    gCamera.forwardSpeed = 10;
    gCamera.moving = true;
    Frame(20);  // no key: a coasting frame
    EXPECT_NEAR(gCamera.forwardSpeed, 9.9f, 1e-5);
    Hold(vk::K);
    Frame(20);
    EXPECT_TRUE(gCamera.braking);
    EXPECT_NEAR(gCamera.forwardSpeed, 9.7f, 1e-5);  // twice the acceleration
    EXPECT_EQ(gCamera.heading, 0.0f);
    RunSeconds(0.96);  // 48 frames of -0.2: down to 0.1
    EXPECT_NEAR(gCamera.forwardSpeed, 0.1f, 1e-4);
    Frame(20);
    EXPECT_EQ(gCamera.forwardSpeed, 0.0f);
    EXPECT_TRUE(gCamera.braking);
    Frame(20);  // at rest: the heading snaps to the keys' direction
    EXPECT_NEAR(std::fabs(gCamera.heading), 180, 1e-4);
    EXPECT_FALSE(gCamera.braking);
    EXPECT_NEAR(gCamera.forwardSpeed, 0.1f, 1e-5);
}

TEST_F(FlightTest, ReversalWithoutAKeylessFrameTurnsInstead) {
    Hold(vk::I);
    RunSeconds(1);
    Release(vk::I);
    Hold(vk::K);
    Frame(20);
    EXPECT_FALSE(gCamera.braking);
    // The half circle turns at 60 degrees a second, 1.2 a frame.
    EXPECT_NEAR(std::fabs(gCamera.heading), 1.2f, 1e-4);
    const float speed = gCamera.forwardSpeed;
    Frame(20);
    EXPECT_GT(gCamera.forwardSpeed, speed);
    RunSeconds(3);
    EXPECT_NEAR(std::fabs(gCamera.heading), 180, 1e-3);
}

TEST_F(FlightTest, KeyboardLookRampsAtItsAcceleration) {
    gSettings.UseMouse = false;
    Hold(vk::Num6);  // MouseX+ turns clockwise
    Run60Hz(60);
    EXPECT_NEAR(gCamera.yawRate, -45.0f, 1e-3);
    EXPECT_NEAR(gCamera.angles[2], -22.5f, 0.5f);
    Run60Hz(60);
    EXPECT_NEAR(gCamera.yawRate, -90.0f, 1e-3);
    Run60Hz(30);
    EXPECT_EQ(gCamera.yawRate, -90.0f);  // the top rate

    // Reversing brakes at twice the acceleration until the rate crosses 0.
    Release(vk::Num6);
    Hold(vk::Num4);
    Frame(20);
    EXPECT_NEAR(gCamera.yawRate, -90.0f + 2 * 0.9f, 1e-4);
    Release(vk::Num4);
    Hold(vk::Num8);  // MouseY+ pitches up
    Frame(20);
    EXPECT_NEAR(gCamera.pitchRate, 0.9f, 1e-5);
    EXPECT_NEAR(gCamera.yawRate, -88.2f + 0.9f, 1e-4);  // no horizontal key: eases back
}

TEST_F(FlightTest, UpWinsOverDown) {
    Hold(vk::NumPlus);
    Hold(vk::NumMinus);
    RunSeconds(1);
    EXPECT_NEAR(gCamera.verticalSpeed, 2.5f, 1e-4);
    EXPECT_GT(gCamera.position[2], 0.0f);
    Release(vk::NumPlus);
    Frame(20);
    EXPECT_NEAR(gCamera.verticalSpeed, 2.5f - 0.1f, 1e-4);  // down against climbing: twice the acceleration
}

TEST_F(FlightTest, MouseLookTurnsByHalfTheSensitivityUnlessTheSettingsAreShown) {
    hostsim::MoveMouse(10, 4);
    Frame(20);
    EXPECT_NEAR(gCamera.angles[2], -10 * 0.05f / 2, 1e-6);
    EXPECT_NEAR(gCamera.angles[0], 4 * 0.05f / 2, 1e-6);
    gPanels.settingsShown = true;
    hostsim::MoveMouse(10, 4);
    Frame(20);
    EXPECT_NEAR(gCamera.angles[2], -0.25f, 1e-6);
    // The animation windows take the mouse for the cursor too.
    gPanels.settingsShown = false;
    gPanels.animationShown = true;
    hostsim::MoveMouse(10, 4);
    Frame(20);
    EXPECT_NEAR(gCamera.angles[2], -0.25f, 1e-6);
}

TEST_F(FlightTest, PausedHostClockMovesNothingButMouseLook) {
    gSettings.UseMouse = true;
    gCamera.forwardSpeed = 5;
    gCamera.verticalSpeed = 1;
    Hold(vk::I);
    const Vector3 before = CameraPosition();
    hostsim::MoveMouse(20, 0);
    Frame(0);
    EXPECT_EQ(gDriver.frameDeltaMs, 0);
    EXPECT_EQ(CameraPosition().y, before.y);
    EXPECT_EQ(CameraPosition().z, before.z);
    EXPECT_EQ(gCamera.forwardSpeed, 5.0f);
    EXPECT_NEAR(gCamera.angles[2], -0.5f, 1e-6);
}

// Forward for 2 s, a quarter turn of the view, then forward again turning the
// heading, a climb, and a stop; each leg computed from the rules above.
TEST_F(FlightTest, ScenarioForwardTurnClimbBrake) {
    Hold(vk::I);
    RunSeconds(2);  // 0.002 * (1 + ... + 100) along +Y at speed 10
    EXPECT_NEAR(gCamera.position[1], 10.1f, 1e-3);

    RunSeconds(1);  // cruising: 50 frames of 0.2
    EXPECT_NEAR(gCamera.position[1], 20.1f, 2e-3);

    // Look 90 degrees left: the heading follows at 60 degrees a second, 1.2
    // a frame, 75 frames for the quarter turn, while the speed stays at 10.
    gCamera.angles[2] = 90;
    RunSeconds(1.5);
    EXPECT_NEAR(gCamera.heading, 90.0f, 1e-3);
    double x = 0, y = 20.1, heading = 0;
    for (int i = 0; i < 75; ++i) {
        heading += 1.2;
        x -= 0.2 * std::sin(heading * 3.14159265358979 / 180);
        y += 0.2 * std::cos(heading * 3.14159265358979 / 180);
    }
    EXPECT_NEAR(gCamera.position[0], x, 5e-3);
    EXPECT_NEAR(gCamera.position[1], y, 5e-3);

    // Climb for a second while flying on along -X.
    Hold(vk::NumPlus);
    RunSeconds(1);
    Release(vk::NumPlus);
    EXPECT_NEAR(gCamera.position[2], 0.001 * 1275, 1e-3);  // 0.05 more speed each frame, times 0.02
    EXPECT_NEAR(gCamera.position[0], x - 10, 6e-3);

    // Stop: let go of everything; 2 s of coasting at -0.1 a frame.
    Release(vk::I);
    RunSeconds(2);
    EXPECT_EQ(gCamera.forwardSpeed, 0.0f);
    EXPECT_NEAR(gCamera.position[0], x - 10 - 0.002 * 4950, 1e-2);
}

}  // namespace

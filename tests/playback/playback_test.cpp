// Playing a track along the free camera, through the frame callback.
#include <cmath>
#include <cstring>

#include "animation/animation.h"
#include "animation/playback.h"
#include "camera/camera_state.h"
#include "core/driver.h"
#include "plugin_fixture.h"
#include "pxr_test_files.h"
#include "settings/settings.h"

namespace {

const HostQuat kIdentity{0, 0, 0, 1};
// A quarter turn to the left (about Z).
const HostQuat kQuarterLeft{0, 0, float(std::sqrt(0.5)), float(std::sqrt(0.5))};

class PlaybackTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        StartFreeCamera();
        gCamera.angles[0] = gCamera.angles[1] = gCamera.angles[2] = 0;
        SetCameraPosition({0, 0, 0});
    }
    void TearDown() override {
        delete gPlayback;
        gPlayback = nullptr;
        FreeAnimation(animation_);
        PluginTest::TearDown();
    }
    // Loads a one-track animation from real file bytes and starts playing it.
    void Play(const std::vector<RotationKey>& rotation, const std::vector<PositionKey>& position = {},
              const std::vector<FovKey>& fov = {}) {
        game_.Path();
        const auto file = game_.Path() / "CLEO" / "Pelorix" / "test.pxr";
        std::ofstream(file, std::ios::binary) << PxrBytes().Magic().Int32(1).Track("t", rotation, position, fov).str();
        std::snprintf(gAnimationFolder, sizeof gAnimationFolder, "%s/CLEO/Pelorix/", game_.Path().c_str());
        animation_ = LoadAnimation("test.pxr");
        ASSERT_EQ(animation_->trackCount, 1);
        gPlayback = new AnimationPlayback(animation_, 0);
    }
    void RunMs(int ms) {
        for (int t = 0; t < ms; t += 20) Frame(20);
    }
    const Matrix& HostPose() { return *hostsim::Table().HostCameraMatrix; }

    Animation* animation_ = nullptr;
};

TEST_F(PlaybackTest, DurationNinetyRunsThreeSecondsAndHoldsTheLastPose) {
    Play({{0, kIdentity}, {90, kQuarterLeft}}, {{0, 0, 0, 0}, {90, 0, 30, 0}});
    EXPECT_EQ(gPlayback->RunTimeMs(), 3000.0);
    RunMs(1500);
    EXPECT_NEAR(gPlayback->progress, 0.5f, 1e-4);
    EXPECT_NEAR(HostPose().At(3, 1), 15.0f, 1e-2);
    RunMs(1480);
    EXPECT_EQ(gPlayback->paused, 0);
    EXPECT_LT(gPlayback->progress, 1.0f);
    RunMs(40);
    EXPECT_EQ(gPlayback->paused, 1);
    EXPECT_EQ(gPlayback->progress, 1.0f);
    RunMs(500);
    // The last keys: 30 ahead, looking to the left (the host's row 0 is negated).
    EXPECT_NEAR(HostPose().At(3, 1), 30.0f, 1e-4);
    EXPECT_NEAR(HostPose().At(1, 0), -1.0f, 1e-5);
    EXPECT_NEAR(HostPose().At(1, 1), 0.0f, 1e-5);
}

TEST_F(PlaybackTest, RunTimeTruncates) {
    Play({{0, kIdentity}, {1, kIdentity}});
    EXPECT_EQ(gPlayback->RunTimeMs(), 33.0);
}

TEST_F(PlaybackTest, PausedTimeIsNeverCounted) {
    Play({{0, kIdentity}, {90, kIdentity}});
    RunMs(600);
    gPlayback->paused = 1;
    const float progress = gPlayback->progress;
    RunMs(10000);
    EXPECT_EQ(gPlayback->progress, progress);
    gPlayback->paused = 0;
    RunMs(600);
    EXPECT_NEAR(gPlayback->progress, 0.4f, 1e-4);
}

TEST_F(PlaybackTest, TimeOutsideTheModeIsAddedInOneStep) {
    Play({{0, kIdentity}, {90, kIdentity}});
    RunMs(600);
    ToggleFreeCamera();  // two frames of 16 ms
    RunMs(1000);
    EXPECT_NEAR(gPlayback->progress, 0.2f, 1e-4);  // no updates while off
    ToggleFreeCamera();
    // The switching frame adds everything since the last update at once.
    EXPECT_NEAR(gPlayback->progress, (600 + 16 + 16 + 1000 + 16 + 16) / 3000.0f, 1e-4);
    ToggleFreeCamera();
    RunMs(5000);
    ToggleFreeCamera();  // passes the end: ends at once
    EXPECT_EQ(gPlayback->progress, 1.0f);
    EXPECT_EQ(gPlayback->paused, 1);
}

TEST_F(PlaybackTest, KeyTimeExactlyOnAKeyUsesThatKey) {
    Play({{0, kIdentity}, {30, kQuarterLeft}, {60, kIdentity}}, {{0, 0, 0, 0}, {30, 4, 5, 6}, {60, 0, 0, 0}},
         {{0, 50}, {30, 80}, {60, 50}});
    gPlayback->progress = 0.5f;  // t = 30
    gPlayback->Evaluate();
    EXPECT_NEAR(gPlayback->pose.At(1, 0), -1.0f, 1e-6);
    EXPECT_EQ(gPlayback->pose.At(3, 0), 4.0f);
    EXPECT_EQ(gPlayback->pose.At(3, 2), 6.0f);
    EXPECT_EQ(*hostsim::Table().HostCameraFovFrom, 80.0f);
    gPlayback->progress = 0;  // t = 0: the first keys themselves
    gPlayback->Evaluate();
    EXPECT_EQ(gPlayback->pose.At(3, 0), 0.0f);
    EXPECT_EQ(*hostsim::Table().HostCameraFovTo, 50.0f);
    gPlayback->progress = 0.25f;  // halfway between the first two keys
    gPlayback->Evaluate();
    EXPECT_NEAR(gPlayback->pose.At(3, 1), 2.5f, 1e-6);
    EXPECT_NEAR(*hostsim::Table().HostCameraFovFrom, 65.0f, 1e-5);
    EXPECT_NEAR(gPlayback->pose.At(1, 0), -std::sin(3.14159265 / 4), 1e-5);  // 45 degrees
}

TEST_F(PlaybackTest, PositionKeysThatEndEarlyHoldTheirLastValue) {
    Play({{0, kIdentity}, {60, kIdentity}}, {{0, 0, 0, 0}, {30, 0, 9, 0}});
    gPlayback->progress = 0.75f;
    gPlayback->Evaluate();
    EXPECT_EQ(gPlayback->pose.At(3, 1), 0.0f);  // nothing written yet after a fresh start
    gPlayback->progress = 0.5f;
    gPlayback->Evaluate();
    gPlayback->progress = 0.9f;
    gPlayback->Evaluate();
    EXPECT_EQ(gPlayback->pose.At(3, 1), 9.0f);
}

TEST_F(PlaybackTest, WithoutFieldOfViewKeysTheZoomStays) {
    gSettings.Zoom = 42;
    Play({{0, kIdentity}, {60, kIdentity}});
    RunMs(200);
    EXPECT_EQ(*hostsim::Table().HostCameraFovFrom, 42.0f);
}

TEST_F(PlaybackTest, PlayKeyResumesButNeverPauses) {
    Play({{0, kIdentity}, {90, kIdentity}});
    gPlayback->paused = 1;
    RunMs(200);
    EXPECT_EQ(gPlayback->progress, 0.0f);
    Hold(vk::Space);
    RunMs(600);
    EXPECT_EQ(gPlayback->paused, 0);
    EXPECT_NEAR(gPlayback->progress, 0.2f, 1e-4);
}

TEST_F(PlaybackTest, PoseIsComposedInTheFreeCamerasFrame) {
    // The track: a quarter turn left, 5 ahead. The camera: yaw 90 (looking
    // along -X) at (10, 0, 0). Ahead of it is -X, and turning left again
    // looks along -Y.
    Play({{0, kQuarterLeft}, {60, kQuarterLeft}}, {{0, 0, 5, 0}});
    gPlayback->paused = 1;
    gCamera.angles[2] = 90;
    SetCameraPosition({10, 0, 0});
    Frame(20);
    Frame(20);
    EXPECT_NEAR(HostPose().At(3, 0), 5.0f, 1e-5);
    EXPECT_NEAR(HostPose().At(3, 1), 0.0f, 1e-5);
    EXPECT_NEAR(HostPose().At(1, 0), 0.0f, 1e-5);
    EXPECT_NEAR(HostPose().At(1, 1), -1.0f, 1e-5);
    EXPECT_EQ(gCamera.position[0], 10.0f);  // the free camera itself does not move
}

// With level playback the track is seen from the camera's place and heading
// only: a move keyed level stays level from a camera pitched 30 degrees down
// and rolled 20, whatever way it looks (straight down included).
TEST_F(PlaybackTest, LevelPlaybackDropsTheCamerasPitchAndRoll) {
    struct Case {
        float pitch, roll, yaw;
        float forwardX, forwardY;  // the heading the level frame keeps
    };
    const Case cases[] = {
        {-30, 20, 90, -1, 0},  // yaw 90 looks along -X
        {0, 0, 0, 0, 1},
        {-90, 0, 180, 0, -1},  // straight down at yaw 180: the picture's top points along -Y
    };
    // The track: identity rotation, 5 ahead and 2 up.
    Play({{0, kIdentity}, {60, kIdentity}}, {{0, 0, 5, 2}});
    gPlayback->paused = 1;
    for (const bool level : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "level " << level << " pitch " << c.pitch << " yaw " << c.yaw);
            gSettings.LevelPlayback = level;
            gCamera.angles[0] = c.pitch;
            gCamera.angles[1] = c.roll;
            gCamera.angles[2] = c.yaw;
            SetCameraPosition({10, 0, 0});
            Frame(20);
            if (!level) {
                // Without it the camera's tilt carries into the track.
                if (c.pitch != 0) {
                    EXPECT_GT(std::fabs(HostPose().At(1, 2)) + std::fabs(HostPose().At(0, 2)), 0.1f);
                }
                continue;
            }
            EXPECT_NEAR(HostPose().At(1, 0), c.forwardX, 1e-5);  // view along the heading, level
            EXPECT_NEAR(HostPose().At(1, 1), c.forwardY, 1e-5);
            EXPECT_NEAR(HostPose().At(1, 2), 0.0f, 1e-5);
            EXPECT_NEAR(HostPose().At(2, 2), 1.0f, 1e-5);  // upright: no roll
            EXPECT_NEAR(HostPose().At(3, 0), 10 + 5 * c.forwardX, 1e-4);
            EXPECT_NEAR(HostPose().At(3, 1), 5 * c.forwardY, 1e-4);
            EXPECT_NEAR(HostPose().At(3, 2), 2.0f, 1e-4);
        }
    }
}

TEST_F(PlaybackTest, TracksWithoutRotationKeysOrWithBadProgressEndSafely) {
    Play({}, {{0, 1, 2, 3}});
    EXPECT_EQ(gPlayback->duration, 0.0f);
    Frame(20);
    EXPECT_EQ(gPlayback->progress, 1.0f);
    EXPECT_EQ(gPlayback->paused, 1);

    gPlayback->paused = 0;
    gPlayback->progress = NAN;
    EXPECT_FALSE(gPlayback->Advance());
    EXPECT_EQ(gPlayback->progress, 1.0f);
}

}  // namespace

namespace {

// Key times that fall (a damaged file: the loader reads them as they stand)
// never give the host a pose or a field of view that is not a number.
TEST_F(PlaybackTest, KeysOutOfOrderStayFinite) {
    Play({{0, kIdentity}, {40, kQuarterLeft}, {40, kIdentity}, {10, kQuarterLeft}, {60, kIdentity}},
         {{0, 0, 0, 0}, {50, 1, 1, 1}, {20, 2, 2, 2}, {20, 3, 3, 3}},
         {{30, 60}, {30, 90}, {5, 20}, {60, 70}});
    for (int step = 0; step <= 60; ++step) {
        gPlayback->progress = step / 60.0f;
        gPlayback->Evaluate();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) ASSERT_TRUE(std::isfinite(gPlayback->pose.At(r, c))) << step;
        ASSERT_TRUE(std::isfinite(*hostsim::Table().HostCameraFovFrom)) << step;
    }
}

}  // namespace

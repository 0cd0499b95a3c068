// Zoom, jiggle and shake.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "camera/camera_state.h"
#include "core/crt_rand.h"
#include "core/driver.h"
#include "host_word.h"
#include "plugin_fixture.h"
#include "settings/settings.h"

namespace {

class EffectsTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        StartFreeCamera();
    }
    void RunSeconds(int seconds) {
        for (int i = 0; i < seconds * 50; ++i) Frame(20);
    }
};

TEST_F(EffectsTest, ZoomChangesTenDegreesASecondWithinItsLimits) {
    Hold(vk::Num9);
    RunSeconds(1);
    EXPECT_NEAR(gSettings.Zoom, 80.0f, 1e-3);
    RunSeconds(10);
    EXPECT_EQ(gSettings.Zoom, 150.0f);
    Release(vk::Num9);
    Hold(vk::Num7);
    RunSeconds(16);
    EXPECT_EQ(gSettings.Zoom, 0.1f);
    Hold(vk::Num9);
    Hold(vk::Num5);
    Frame(20);
    EXPECT_EQ(gSettings.Zoom, 70.0f);  // all three: the reset wins
}

TEST_F(EffectsTest, FieldOfViewGroupIsWrittenEveryFrame) {
    const HostTable& h = hostsim::Table();
    gSettings.Zoom = 55.0f;
    StoreHostWord(h.HostCameraFovOverride, 0);
    *h.HostCameraFovFrom = 1;
    Frame(20);
    const auto now = static_cast<float>(*h.HostTimeMs);
    EXPECT_EQ(*h.HostCameraFovStartTime, now - 500);
    EXPECT_EQ(*h.HostCameraFovEndTime, now + 1000);
    EXPECT_EQ(LoadHostWord(h.HostCameraFovOverride), 1u);
    EXPECT_EQ(*h.HostCameraFovFrom, 55.0f);
    EXPECT_EQ(*h.HostCameraFovTo, 55.0f);
}

TEST_F(EffectsTest, RestingCameraStaysExactlyInPlaceAtTheDefaults) {
    Frame(20);
    const Matrix before = *hostsim::Table().HostCameraMatrix;
    for (int i = 0; i < 5; ++i) {
        const uint32_t state = CrtRandState();
        Frame(20);
        // Three numbers drawn, also with Shake at 0.
        uint32_t expected = state;
        for (int n = 0; n < 3; ++n) expected = expected * 214013u + 2531011u;
        EXPECT_EQ(CrtRandState(), expected);
    }
    EXPECT_EQ(std::memcmp(&before, hostsim::Table().HostCameraMatrix, sizeof before), 0);
}

TEST_F(EffectsTest, ShakeStaysWithinItsSizeAndDoesNotAccumulate) {
    gSettings.Shake = 10;  // up to 0.1 units per axis
    Frame(20);
    const Vector3 rest = CameraPosition();
    float largest = 0;
    for (int i = 0; i < 200; ++i) {
        Frame(20);
        const Matrix& m = *hostsim::Table().HostCameraMatrix;
        largest = std::max(largest, std::fabs(m.At(3, 0) - rest.x));
        EXPECT_LE(std::fabs(m.At(3, 2) - rest.z), 0.1f + 1e-6f);
    }
    EXPECT_GT(largest, 0.05f);
    EXPECT_EQ(CameraPosition().x, rest.x);
}

TEST_F(EffectsTest, JiggleTurnsTheViewInItsOwnFrame) {
    gSettings.JiggleIntensity = 10;
    float largest = 0;
    for (int i = 0; i < 100; ++i) {
        Frame(20);
        // The view sways a little about where it points.
        Matrix steady{};
        SetRotationFromAngles(steady, gCamera.angles);
        const Matrix& m = *hostsim::Table().HostCameraMatrix;
        for (int c = 0; c < 3; ++c) largest = std::max(largest, std::fabs(m.At(1, c) - steady.At(1, c)));
    }
    EXPECT_GT(largest, 0.005f);
    EXPECT_LT(largest, 0.1f);
}

// The jiggle rotation J turns first, in the camera's own frame, then the
// camera's rotation M: R[i][j] = sum over k of J[i][k] * M[k][j].
TEST_F(EffectsTest, JiggleRotationComesBeforeTheCameras) {
    gSettings.JiggleIntensity = 10;
    gCamera.angles[0] = 30;
    gCamera.angles[1] = 0;
    gCamera.angles[2] = 90;
    hostsim::RunFor(1000, 20);  // the sway is well under way
    const Matrix& jiggle = *hostsim::Table().HostJiggleMatrix;
    constexpr double kRad = 3.14159265358979323846 / 180;
    const Matrix camera = hostsim::RotationMatrix(static_cast<float>(30 * kRad), 0, static_cast<float>(90 * kRad));
    float sway = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j) sway = std::max(sway, std::fabs(jiggle.At(i, j)));
    ASSERT_GT(sway, 0.01f) << "the jiggle must turn noticeably";
    const Matrix& host = *hostsim::Table().HostCameraMatrix;
    for (int i = 0; i < 3; ++i) {
        const float sign = i == 0 ? -1.0f : 1.0f;  // the host's row 0 points the other way
        for (int j = 0; j < 3; ++j) {
            double expected = 0;
            for (int k = 0; k < 3; ++k) expected += double{jiggle.At(i, k)} * camera.At(k, j);
            EXPECT_NEAR(sign * host.At(i, j), expected, 1e-5) << i << "," << j;
        }
    }
}

}  // namespace

namespace {

// Near 2^31 ms (24.8 days) the clock read as signed is about to turn
// negative; the start and end times must still be the plain sums.
TEST_F(EffectsTest, FieldOfViewTimesNearTheSignedClockLimit) {
    const HostTable& h = hostsim::Table();
    *h.HostTimeMs = 0x7FFFFE00u - 20;
    gDriver.lastTimeMs = *h.HostTimeMs;
    Frame(20);
    EXPECT_EQ(*h.HostCameraFovStartTime, static_cast<float>(0x7FFFFE00 - 500));
    EXPECT_EQ(*h.HostCameraFovEndTime, static_cast<float>(int64_t{0x7FFFFE00} + 1000));
}

}  // namespace

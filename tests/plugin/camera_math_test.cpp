// The camera record's angle and matrix operations.
#include <cmath>
#include <algorithm>
#include <cstring>

#include "camera/camera_state.h"
#include "core/driver.h"
#include "plugin_fixture.h"

namespace {

// Checks the camera's angle and matrix helpers by direct calls, mostly on hand-built matrices,
// with results worked out by hand or by a slower method. The fixture matters where shared state is
// involved: the frame time in gDriver, gCamera's matrix, the simulated host's matrix and the
// runtime's random sequence. Angles are in degrees, and a matrix keeps its rotation in rows 0 to 2
// and its position in row 3.
class CameraMath : public PluginTest {};

// The slow reference for NormalizeAngle. Both ends stay as they are, so 360 is not folded to 0. It
// suits moderate values only: near 1e30 a float minus 360 rounds back to itself and the loop would
// not end.
float NormalizeByLoops(float a) {
    while (a > 360) a -= 360;
    while (a < 0) a += 360;
    return a;
}

TEST_F(CameraMath, NormalizeAngle) {
    EXPECT_EQ(NormalizeAngle(725), 5);
    EXPECT_EQ(NormalizeAngle(-30), 330);
    EXPECT_EQ(NormalizeAngle(360), 360);
    // Whole turns stop at the end they come from: 720 steps down to 360 and stays there, while
    // -720 steps up to 0.
    EXPECT_EQ(NormalizeAngle(720), 360);
    EXPECT_EQ(NormalizeAngle(0), 0);
    EXPECT_EQ(NormalizeAngle(-720), 0);
    // The same result as stepping by whole turns, for values a camera reaches.
    for (float a : {-123456.7f, -359.99f, -1e-6f, 0.5f, 359.9999f, 360.0001f, 1000.25f, 98765.4f, 3e6f})
        EXPECT_EQ(NormalizeAngle(a), NormalizeByLoops(a)) << a;
    // Values that would never finish by stepping.
    EXPECT_GE(NormalizeAngle(1e30f), 0.0f);
    EXPECT_LE(NormalizeAngle(1e30f), 360.0f);
    EXPECT_EQ(NormalizeAngle(INFINITY), 0.0f);
    EXPECT_EQ(NormalizeAngle(NAN), 0.0f);
}

TEST_F(CameraMath, AngleFromComponents) {
    EXPECT_EQ(AngleFromComponents(0, 1), 0.0f);
    // The angle is a heading measured from +Y, positive to the left, so (1, 0), which is +X, lies
    // at -90.
    EXPECT_NEAR(AngleFromComponents(1, 0), -90.0f, 1e-5);
    EXPECT_NEAR(AngleFromComponents(1, 1), -45.0f, 1e-5);
    EXPECT_NEAR(AngleFromComponents(-1, 0), 90.0f, 1e-5);
}

TEST_F(CameraMath, ScaleByFrameTime) {
    gDriver.frameDeltaMs = 16;
    EXPECT_FLOAT_EQ(ScaleByFrameTime(10), 0.16f);
    // The frame time is signed, since the host clock can jump back: 10 * -20 / 1000 = -0.2.
    gDriver.frameDeltaMs = -20;
    EXPECT_FLOAT_EQ(ScaleByFrameTime(10), -0.2f);
}

TEST_F(CameraMath, LevelCameraReadsPitch360) {
    Matrix m{};
    m.At(0, 0) = 1;
    m.At(1, 1) = 1;
    m.At(2, 2) = 1;
    float angles[3];
    AnglesFromMatrix(m, angles);
    // Pitch reads back with a full turn added, so level is 360 and not 0; roll and yaw have no
    // such offset.
    EXPECT_EQ(angles[0], 360.0f);
    EXPECT_EQ(angles[1], 0.0f);
    EXPECT_EQ(angles[2], 0.0f);
}

TEST_F(CameraMath, PitchAndYawRoundTripThroughTheHostRotation) {
    const float cases[][3] = {{0, 0, 0}, {20, 0, 30}, {-45, 15, 135}, {80, -30, -100}, {-10, 90, 250}};
    for (const auto& c : cases) {
        Matrix m{};
        m.SetRow(3, {1, 2, 3});
        SetRotationFromAngles(m, c[0], c[1], c[2]);
        EXPECT_EQ(m.At(3, 2), 3.0f);  // the position survives
        float back[3];
        AnglesFromMatrix(m, back);
        // Takes off the added turn, then normalizes both sides so that equal directions compare
        // equal: pitch -45 reads back near 315, 315 - 360 = -45, and both sides become 315.
        EXPECT_NEAR(NormalizeAngle(back[0] - 360), NormalizeAngle(c[0]), 1e-3) << c[0];
        EXPECT_NEAR(NormalizeAngle(back[2]), NormalizeAngle(c[2]), 1e-3) << c[2];
        if (c[0] == 0) {
            EXPECT_NEAR(back[1], c[1], 1e-3);  // roll reads back exactly only when level
        }
    }
}

TEST_F(CameraMath, MultiplyRotationWithIdentity) {
    Matrix identity{};
    SetRotationFromAngles(identity, 0, 0, 0);
    Matrix b{};
    SetRotationFromAngles(b, 10, 20, 30);
    b.SetRow(3, {7, 8, 9});
    b.row[0].word = 0xDEADBEEF;
    Matrix out = b;
    out.SetRow(3, {1, 1, 1});
    MultiplyRotation(identity, b, out);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(out.At(i, j), b.At(i, j));
    EXPECT_EQ(out.At(3, 0), 1.0f);  // only the rotation is written
    MultiplyRotation(b, identity, out);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(out.At(i, j), b.At(i, j));
    // Writing into one of the operands.
    Matrix a = b;
    // The destination is also the right operand, so entries of it must not be overwritten while
    // later sums still need them.
    MultiplyRotation(identity, a, a);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(a.At(i, j), b.At(i, j));
}

TEST_F(CameraMath, WorldToLocalThenTransformPointGivesThePointBack) {
    Matrix m{};
    SetRotationFromAngles(m, 15, 5, 200);
    m.SetRow(3, {100, -50, 20});
    const Vector3 p{90, -40, 25};
    const Vector3 local = WorldToLocal(m, p);
    const Vector3 back = TransformPoint(m, local);
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    EXPECT_NEAR(back.z, p.z, 1e-4);
}

TEST_F(CameraMath, WriteCameraToHostNegatesRowZero) {
    for (int r = 0; r < 4; ++r) {
        // Fills the rows with 1 to 12, all different, so a swapped row or column would show.
        for (int c = 0; c < 3; ++c) gCamera.matrix.At(r, c) = float(r * 3 + c + 1);
        gCamera.matrix.row[r].word = 0xA0 + r;
    }
    WriteCameraToHost();
    const Matrix& host = *hostsim::Table().HostCameraMatrix;
    EXPECT_EQ(host.At(0, 0), -1.0f);
    EXPECT_EQ(host.At(0, 1), -2.0f);
    EXPECT_EQ(host.At(0, 2), -3.0f);
    EXPECT_EQ(host.row[0].word, 0xA0u);
    // 48 bytes are three rows of three floats and a word, so rows 1 to 3 must arrive bit for bit,
    // words included.
    EXPECT_EQ(std::memcmp(&host.row[1], &gCamera.matrix.row[1], 48), 0);
}

TEST_F(CameraMath, RandomInRangeSpansTheRange) {
    // The bounds start at the wrong ends, so the first draw replaces both.
    float lo = 1, hi = -1;
    for (int i = 0; i < 2000; ++i) {
        const float r = RandomInRange(-1, 1);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_GE(lo, -1.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_LT(lo, -0.9f);
    EXPECT_GT(hi, 0.9f);
}

// An unseeded Windows runtime's rand() starts 41, 18467, 6334, 26500; over
// 0..32767 the range maps each draw to itself, over -1..1 to r * 2 / 32767 - 1.
TEST_F(CameraMath, RandomInRangeSpreadsTheRuntimesDrawsOverTheRange) {
    // The four calls take one draw each, in this order, so nothing may draw before them: the third
    // gives 12668 / 32767 - 1, about -0.613.
    EXPECT_EQ(RandomInRange(0, 32767), 41.0f);
    EXPECT_EQ(RandomInRange(0, 32767), 18467.0f);
    EXPECT_EQ(RandomInRange(-1, 1), static_cast<float>(6334 * 2 / 32767.0 - 1));
    EXPECT_EQ(RandomInRange(10, 20), static_cast<float>(26500 * 10 / 32767.0 + 10));
}

}  // namespace

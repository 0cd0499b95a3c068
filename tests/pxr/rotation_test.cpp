// The angles authors write against the camera's rotation convention, as the
// host turns a quaternion into a matrix.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "rotation.h"

namespace {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;  // [row][column], acting on column vectors

constexpr double kRadians = 3.14159265358979323846 / 180.0;

Mat Multiply(const Mat& a, const Mat& b) {
    Mat m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) m[r][c] += a[r][k] * b[k][c];
    return m;
}

// Counter-clockwise seen from the positive end of each axis.
Mat AboutX(double degrees) {
    const double c = std::cos(degrees * kRadians), s = std::sin(degrees * kRadians);
    return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
Mat AboutY(double degrees) {
    const double c = std::cos(degrees * kRadians), s = std::sin(degrees * kRadians);
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
Mat AboutZ(double degrees) {
    const double c = std::cos(degrees * kRadians), s = std::sin(degrees * kRadians);
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// The host's matrix for a unit quaternion: row i is the image of axis i.
Mat HostRows(const HostQuat& q) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
             {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
             {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}}};
}

void ExpectNear(const Vec& actual, const Vec& expected) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 2e-6) << "component " << i;
}

const std::array<double, 3> kAngleTriples[] = {
    {0, 0, 0}, {30, 0, 0}, {0, 40, 0}, {0, 0, 50}, {-14, 0, 90}, {30, 20, 45}, {-80, -170, 300}, {89, 45, -135},
};

// Roll about Y, then pitch about X, then yaw about Z: R = Rz * Rx * Ry.
TEST(QuaternionFromAngles, TurnsTheAxesAsRollThenPitchThenYaw) {
    for (const auto& [pitch, roll, yaw] : kAngleTriples) {
        SCOPED_TRACE(testing::Message() << "pitch " << pitch << ", roll " << roll << ", yaw " << yaw);
        const Mat r = Multiply(AboutZ(yaw), Multiply(AboutX(pitch), AboutY(roll)));
        const Mat rows = HostRows(pxr::QuaternionFromAngles(pitch, roll, yaw));
        for (int axis = 0; axis < 3; ++axis) ExpectNear(rows[axis], {r[0][axis], r[1][axis], r[2][axis]});
    }
}

TEST(QuaternionFromAngles, CameraLooksAlongTheDirectionOfItsPitchAndYaw) {
    for (const auto& [pitch, roll, yaw] : kAngleTriples) {
        const double p = pitch * kRadians, y = yaw * kRadians;
        SCOPED_TRACE(testing::Message() << "pitch " << pitch << ", yaw " << yaw);
        const Mat rows = HostRows(pxr::QuaternionFromAngles(pitch, 0, yaw));
        ExpectNear(rows[1], {-std::cos(p) * std::sin(y), std::cos(p) * std::cos(y), std::sin(p)});
    }
}

// Two turns bring a quaternion back to itself; one turn to its negative (the
// same rotation), as the angles say.
TEST(QuaternionFromAngles, RepeatsEveryTwoTurns) {
    const HostQuat q = pxr::QuaternionFromAngles(30, -20, 45);
    const HostQuat twoTurns = pxr::QuaternionFromAngles(30 + 720, -20 - 1440, 45 + 7200);
    EXPECT_EQ(std::memcmp(&q, &twoTurns, sizeof q), 0);
    const HostQuat oneTurn = pxr::QuaternionFromAngles(30, -20, 45 + 360);
    EXPECT_NEAR(oneTurn.x, -q.x, 1e-7);
    EXPECT_NEAR(oneTurn.y, -q.y, 1e-7);
    EXPECT_NEAR(oneTurn.z, -q.z, 1e-7);
    EXPECT_NEAR(oneTurn.w, -q.w, 1e-7);
}

}  // namespace

// The simulated host's math follows the host's conventions.
#include <gtest/gtest.h>

#include <cmath>

#include "hostsim/hostsim.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
double Rad(double deg) { return deg * kPi / 180.0; }

class HostMath : public ::testing::Test {
protected:
    void SetUp() override { hostsim::NewHost(); }
    const HostTable& H() { return hostsim::Table(); }
};

void ExpectRow(const Matrix& m, int row, double x, double y, double z, double tol = 1e-6) {
    EXPECT_NEAR(m.At(row, 0), x, tol) << "row " << row;
    EXPECT_NEAR(m.At(row, 1), y, tol) << "row " << row;
    EXPECT_NEAR(m.At(row, 2), z, tol) << "row " << row;
}

TEST_F(HostMath, RotationLooksAlongPitchAndYaw) {
    const double cases[][3] = {{0, 0, 0}, {30, 0, 0}, {0, 0, 90}, {-45, 10, 135}, {80, -20, -60}, {10, 170, 200}};
    for (const auto& c : cases) {
        const double p = Rad(c[0]), r = Rad(c[1]), y = Rad(c[2]);
        Matrix m{};
        H().HostMatrixSetRotation(&m, float(p), float(r), float(y));
        // Forward depends on pitch and yaw only.
        ExpectRow(m, 1, -std::cos(p) * std::sin(y), std::cos(p) * std::cos(y), std::sin(p));
        // Rows form a right-handed orthonormal basis.
        const Vector3 a = m.Row(0), b = m.Row(1), u = m.Row(2);
        EXPECT_NEAR(a.y * b.z - a.z * b.y, u.x, 1e-6);
        EXPECT_NEAR(a.z * b.x - a.x * b.z, u.y, 1e-6);
        EXPECT_NEAR(a.x * b.y - a.y * b.x, u.z, 1e-6);
    }
}

TEST_F(HostMath, RollTurnsAboutYFirst) {
    Matrix m{};
    H().HostMatrixSetRotation(&m, 0, float(Rad(90)), 0);
    // A quarter turn about Y takes X to -Z and Z to X.
    ExpectRow(m, 0, 0, 0, -1);
    ExpectRow(m, 1, 0, 1, 0);
    ExpectRow(m, 2, 1, 0, 0);
}

TEST_F(HostMath, InverseTimesMatrixIsIdentity) {
    Matrix m{};
    H().HostMatrixSetRotation(&m, 0.3f, -0.7f, 2.1f);
    // Make it a general affine matrix: scale and shear rows, move it.
    m.At(0, 0) *= 2.0f;
    m.At(1, 2) += 0.5f;
    m.SetRow(3, {5, -3, 12});
    Matrix inv{};
    H().HostMatrixInvert(&inv, &m);
    for (const Vector3 p : {Vector3{0, 0, 0}, Vector3{1, 2, 3}, Vector3{-40, 7, 0.5f}}) {
        Vector3 world{}, back{};
        H().HostMatrixTransformPoints(&world, 1, &m, &p);
        H().HostMatrixTransformPoints(&back, 1, &inv, &world);
        EXPECT_NEAR(back.x, p.x, 1e-4);
        EXPECT_NEAR(back.y, p.y, 1e-4);
        EXPECT_NEAR(back.z, p.z, 1e-4);
    }
}

TEST_F(HostMath, QuaternionRowsAreImagesOfTheAxes) {
    // A quarter turn about Z: X goes to Y, Y to -X.
    const float s = float(std::sqrt(0.5));
    const HostQuat q{0, 0, s, s};
    Matrix m{};
    m.SetRow(3, {1, 2, 3});
    H().HostMatrixSetRotationFromQuat(&m, &q);
    ExpectRow(m, 0, 0, 1, 0);
    ExpectRow(m, 1, -1, 0, 0);
    ExpectRow(m, 2, 0, 0, 1);
    ExpectRow(m, 3, 1, 2, 3);  // position untouched
}

TEST_F(HostMath, SlerpEndsAndMiddleAlongTheShorterArc) {
    const HostQuat identity{0, 0, 0, 1};
    const float h = float(std::sin(Rad(45))), c = float(std::cos(Rad(45)));
    const HostQuat quarterZ{0, 0, h, c};  // 90 degrees about Z
    HostQuat out{};
    H().HostQuatSlerp(&out, &identity, &quarterZ, 0.0f);
    EXPECT_NEAR(out.w, 1, 1e-6);
    H().HostQuatSlerp(&out, &identity, &quarterZ, 1.0f);
    EXPECT_NEAR(out.z, h, 1e-6);
    H().HostQuatSlerp(&out, &identity, &quarterZ, 0.5f);
    EXPECT_NEAR(out.z, std::sin(Rad(22.5)), 1e-6);
    EXPECT_NEAR(out.w, std::cos(Rad(22.5)), 1e-6);
    // The same rotation written with the opposite sign still takes the short way.
    const HostQuat negated{0, 0, -h, -c};
    H().HostQuatSlerp(&out, &identity, &negated, 0.5f);
    EXPECT_NEAR(std::fabs(out.z), std::sin(Rad(22.5)), 1e-6);
    EXPECT_NEAR(std::fabs(out.w), std::cos(Rad(22.5)), 1e-6);
}

TEST_F(HostMath, AngleVectorsAndTransforms) {
    EXPECT_NEAR(H().HostAngleFromXY(0, 1), kPi / 2, 1e-6);
    EXPECT_NEAR(H().HostAngleFromXY(-1, 0), kPi, 1e-6);
    EXPECT_NEAR(H().HostAngleFromXY(1, -1), -kPi / 4, 1e-6);

    Vector3 a{5, 6, 7};
    const Vector3 b{1, 2, 3};
    H().HostVectorSubtract(&a, &a, &b);  // out may be the first operand
    EXPECT_EQ(a.x, 4);
    EXPECT_EQ(a.z, 4);

    Matrix m{};
    H().HostMatrixSetRotation(&m, 0, 0, float(Rad(90)));
    m.SetRow(3, {10, 0, 0});
    Vector3 v{1, 0, 0};
    H().HostMatrixTransformVector(&v, &m, &v);  // no position
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 1, 1e-6);
    const Vector3 p{1, 0, 0};
    Vector3 q{};
    H().HostMatrixTransformPoints(&q, 1, &m, &p);
    EXPECT_NEAR(q.x, 10, 1e-6);
    EXPECT_NEAR(q.y, 1, 1e-6);
}

}  // namespace

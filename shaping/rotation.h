// The camera's rotation convention, for authors who think in angles.
//
// A rotation first turns by roll about the Y axis, then by pitch about the X
// axis, then by yaw about the Z axis, each counter-clockwise seen from the
// positive end of its axis: R = Rz(yaw) * Rx(pitch) * Ry(roll) on column
// vectors. A camera with pitch p and yaw y then looks along
// (-cos p sin y, cos p cos y, sin p).
#pragma once

#include <cmath>

#include "common/host_records.h"
#include "portable_math.h"

namespace pxr {

struct Quaternion {
    double x, y, z, w;
};

// Hamilton product: the rotation b, then a.
inline Quaternion Multiply(const Quaternion& a, const Quaternion& b) {
    return {
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
    };
}

inline Quaternion AboutAxis(double ax, double ay, double az, double radians) {
    const double s = portable::Sin(radians / 2);
    return {ax * s, ay * s, az * s, portable::Cos(radians / 2)};
}

// The quaternion for angles in degrees: qz(yaw) * qx(pitch) * qy(roll). Each
// angle is first taken modulo two turns (exactly), after which a quaternion
// repeats itself: any angle a float can hold then gives the quaternion its
// remainder gives, sign included.
inline HostQuat QuaternionFromAngles(double pitchDegrees, double rollDegrees, double yawDegrees) {
    constexpr double kRadiansPerDegree = portable::kPi / 180.0;
    pitchDegrees = std::fmod(pitchDegrees, 720.0);
    rollDegrees = std::fmod(rollDegrees, 720.0);
    yawDegrees = std::fmod(yawDegrees, 720.0);
    const Quaternion q = Multiply(AboutAxis(0, 0, 1, yawDegrees * kRadiansPerDegree),
                                  Multiply(AboutAxis(1, 0, 0, pitchDegrees * kRadiansPerDegree),
                                           AboutAxis(0, 1, 0, rollDegrees * kRadiansPerDegree)));
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w)};
}

}  // namespace pxr

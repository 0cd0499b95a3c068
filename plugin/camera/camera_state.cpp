#include "camera/camera_state.h"

#include <cmath>
#include <cstring>

#include "common/host_table.h"
#include "core/driver.h"
#include "core/crt_rand.h"

CameraState gCamera;

namespace {

// 180/pi as the host's callers have always written it, not the exact value,
// and applied in single precision: a quarter turn from the host then reads as
// exactly 90 degrees.
constexpr float kDegreesPerRadian = 57.295776f;
// pi/180 rounded to single precision, applied in double.
constexpr double kRadiansPerDegree = 0.01745329238474369;

// sqrt(a^2 + b^2) with the sum rounded to float before the root.
float Hypot(float a, float b) {
    const auto sum = static_cast<float>(double{a} * a + double{b} * b);
    return static_cast<float>(std::sqrt(sum));
}

}  // namespace

float ScaleByFrameTime(float v) {
    return static_cast<float>(double{v} * static_cast<double>(gDriver.frameDeltaMs) / 1000.0);
}

// Gives what subtracting or adding 360 step by step gives (each step is exact
// below 2^26), without looping for ever on huge or infinite values.
float NormalizeAngle(float a) {
    if (!std::isfinite(a)) return 0.0f;
    if (a > 360.0f) {
        a = std::fmod(a, 360.0f);
        if (a == 0.0f) a = 360.0f;
    } else if (a < 0.0f) {
        a = std::fmod(a, 360.0f);
        a = a < 0.0f ? a + 360.0f : 0.0f;
    }
    return a;
}

float AngleFromComponents(float x, float y) {
    const float radians = Host().HostAngleFromXY(x, y);
    return radians * kDegreesPerRadian - 90.0f;
}

void AnglesFromMatrix(const Matrix& m, float out[3]) {
    out[2] = AngleFromComponents(m.At(1, 0), m.At(1, 1));
    out[1] = AngleFromComponents(m.At(0, 2), Hypot(m.At(0, 0), m.At(0, 1)));
    out[0] = 360.0f - AngleFromComponents(m.At(1, 2), Hypot(m.At(1, 0), m.At(1, 1)));
}

void SetRotationFromAngles(Matrix& m, float pitch, float roll, float yaw) {
    const auto toRadians = [](float degrees) { return static_cast<float>(double{degrees} * kRadiansPerDegree); };
    const float x = toRadians(pitch), y = toRadians(roll), z = toRadians(yaw);
    const Vector3 position = m.Row(3);
    Host().HostMatrixSetRotation(&m, x, y, z);
    m.SetRow(3, position);
}

void SetRotationFromAngles(Matrix& m, const float angles[3]) {
    SetRotationFromAngles(m, angles[0], angles[1], angles[2]);
}

Matrix LevelFrame(const Matrix& m) {
    float x = m.At(1, 0), y = m.At(1, 1);
    if (std::fabs(x) + std::fabs(y) < 1e-4f) {
        // Looking up, the picture's top leans back; looking down, ahead.
        const float lean = m.At(1, 2) > 0 ? -1.0f : 1.0f;
        x = lean * m.At(2, 0);
        y = lean * m.At(2, 1);
    }
    Matrix level = m;
    SetRotationFromAngles(level, 0.0f, 0.0f, AngleFromComponents(x, y));
    return level;
}

void MultiplyRotation(const Matrix& a, const Matrix& b, Matrix& out) {
    float r[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) {
                const float product = b.At(i, k) * a.At(k, j);
                sum = static_cast<float>(sum + product);
            }
            r[i][j] = sum;
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.At(i, j) = r[i][j];
}

Vector3 TransformPoint(const Matrix& m, const Vector3& in) {
    Vector3 out{};
    Host().HostMatrixTransformPoints(&out, 1, &m, &in);
    return out;
}

Vector3 WorldToLocal(const Matrix& m, const Vector3& p) {
    const HostTable& host = Host();
    Vector3 out = p;
    const Vector3 origin = m.Row(3);
    host.HostVectorSubtract(&out, &out, &origin);
    Matrix inverse{};
    host.HostMatrixInvert(&inverse, &m);
    host.HostMatrixTransformVector(&out, &inverse, &out);
    return out;
}

float RandomInRange(float lo, float hi) {
    return static_cast<float>(static_cast<float>(CrtRand()) * (hi - lo) / 32767.0 + lo);
}

void WriteCameraToHost() {
    Matrix& host = *Host().HostCameraMatrix;
    std::memcpy(&host, &gCamera.matrix, sizeof host);
    for (float& c : host.row[0].v) c = -c;
}

Vector3 CameraPosition() { return {gCamera.position[0], gCamera.position[1], gCamera.position[2]}; }

void SetCameraPosition(const Vector3& p) {
    gCamera.position[0] = p.x;
    gCamera.position[1] = p.y;
    gCamera.position[2] = p.z;
}

// The host's matrix, vector and quaternion operations. Computed in double and
// stored as float, as an engine on x87 would.
#include <cmath>

#include "hostsim/internal.h"

namespace hostsim {

namespace {

using Mat3 = double[3][3];

void Multiply(const Mat3 a, const Mat3 b, Mat3 out) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

// Rows of the host matrix are the images of the axes, i.e. the columns of the
// column-vector rotation R.
void StoreColumnsAsRows(const Mat3 r, Matrix* m) {
    for (int axis = 0; axis < 3; ++axis)
        for (int c = 0; c < 3; ++c) m->At(axis, c) = static_cast<float>(r[c][axis]);
}

}  // namespace

// ---------------------------------------------------------------------------
// Rotations
// ---------------------------------------------------------------------------

// Turns first by y about Y, then by x about X, then by z about Z, each
// counter-clockwise seen from the positive end of the axis. Like the host, it
// builds a fresh rotation: the position row is cleared, which is why callers
// save and restore it.
void SetRotation(Matrix* m, float x, float y, float z) {
    const double cx = std::cos(double{x}), sx = std::sin(double{x});
    const double cy = std::cos(double{y}), sy = std::sin(double{y});
    const double cz = std::cos(double{z}), sz = std::sin(double{z});
    const Mat3 rx = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    const Mat3 ry = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    const Mat3 rz = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    Mat3 zx, r;
    Multiply(rz, rx, zx);
    Multiply(zx, ry, r);
    StoreColumnsAsRows(r, m);
    m->SetRow(3, {0, 0, 0});
}

// A unit quaternion (x, y, z, w) as a rotation; the position row is untouched.
void SetRotationFromQuat(Matrix* m, const HostQuat* q) {
    const double x = q->x, y = q->y, z = q->z, w = q->w;
    const Mat3 r = {
        {1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
        {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
        {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)},
    };
    StoreColumnsAsRows(r, m);
}

// Spherical interpolation along the shorter arc.
void QuatSlerp(HostQuat* out, const HostQuat* from, const HostQuat* to, float fraction) {
    double a[4] = {from->x, from->y, from->z, from->w};
    double b[4] = {to->x, to->y, to->z, to->w};
    double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (dot < 0) {
        for (double& c : b) c = -c;
        dot = -dot;
    }
    const double t = fraction;
    double wa, wb;
    if (dot > 0.9995) {  // nearly the same rotation: a straight line is exact enough
        wa = 1 - t;
        wb = t;
    } else {
        const double theta = std::acos(dot);
        const double s = std::sin(theta);
        wa = std::sin((1 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    double r[4], len = 0;
    for (int i = 0; i < 4; ++i) {
        r[i] = wa * a[i] + wb * b[i];
        len += r[i] * r[i];
    }
    len = std::sqrt(len);
    if (len > 0)
        for (double& c : r) c /= len;
    *out = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]), static_cast<float>(r[3])};
}

// ---------------------------------------------------------------------------
// Points and vectors
// ---------------------------------------------------------------------------

void TransformPoints(Vector3* out, int count, const Matrix* m, const Vector3* in) {
    for (int i = 0; i < count; ++i) {
        const Vector3 p = in[i];
        double r[3];
        for (int c = 0; c < 3; ++c)
            r[c] = double{p.x} * m->At(0, c) + double{p.y} * m->At(1, c) + double{p.z} * m->At(2, c) + m->At(3, c);
        out[i] = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
    }
}

void TransformVector(Vector3* out, const Matrix* m, const Vector3* in) {
    const Vector3 p = *in;
    double r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = double{p.x} * m->At(0, c) + double{p.y} * m->At(1, c) + double{p.z} * m->At(2, c);
    *out = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
}

// Angle of (x, y) from +x toward +y, in radians, in (-pi, pi].
float AngleFromXY(float x, float y) { return static_cast<float>(std::atan2(double{y}, double{x})); }

void VectorSubtract(Vector3* out, const Vector3* a, const Vector3* b) {
    *out = {a->x - b->x, a->y - b->y, a->z - b->z};
}

// ---------------------------------------------------------------------------
// Inverse
// ---------------------------------------------------------------------------

// General affine inverse. Points map as p' = p*M + t (row vectors), so the
// inverse has rows inv(M) and position -t*inv(M). A singular matrix gives the
// identity, as engines that cannot invert usually leave things.
void MatrixInvert(Matrix* out, const Matrix* in) {
    double m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = in->At(r, c);
    const double cof00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double cof01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double cof02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * cof00 + m[0][1] * cof01 + m[0][2] * cof02;
    Matrix result = *in;
    if (std::fabs(det) < 1e-12) {
        const Matrix identity = RotationMatrix(0, 0, 0);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) result.At(r, c) = identity.At(r, c);
        *out = result;
        return;
    }
    double inv[3][3];
    inv[0][0] = cof00 / det;
    inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    inv[1][0] = cof01 / det;
    inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    inv[2][0] = cof02 / det;
    inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    const double t[3] = {in->At(3, 0), in->At(3, 1), in->At(3, 2)};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) result.At(r, c) = static_cast<float>(inv[r][c]);
    for (int c = 0; c < 3; ++c)
        result.At(3, c) = static_cast<float>(-(t[0] * inv[0][c] + t[1] * inv[1][c] + t[2] * inv[2][c]));
    *out = result;
}

Matrix RotationMatrix(float x, float y, float z) {
    Matrix m{};
    SetRotation(&m, x, y, z);
    return m;
}

}  // namespace hostsim

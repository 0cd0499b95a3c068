/*
 * Builds a View from the host's camera, expresses world points in that camera's axes, and projects
 * them to pixels or clips segments to the visible volume. HostView gathers the current matrix,
 * field of view and screen size; ToView then feeds both ToScreen and the plane tests. OutsideOf
 * and ClipSegment measure against the same five planes, so they agree on what is in view. Clip
 * before projecting, because ToScreen divides by depth unchecked.
 */
#include "view_projection.h"

#include <algorithm>
#include <cmath>

#include "host_table.h"
#include "shaping/portable_math.h"

namespace projection {

namespace {

Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vector3& a, const Vector3& b) { return double{a.x} * b.x + double{a.y} * b.y + double{a.z} * b.z; }

// What the host does with a field of view it cannot render with.
constexpr double kFallbackFov = 70.0;
constexpr double kNarrowestFov = 1.0;
constexpr double kWidestFov = 179.0;

}  // namespace

View ViewFromHostCamera(const Matrix& hostCamera, float fovDegrees, int width, int height) {
    View view{};
    const Vector3 left = hostCamera.Row(0);
    view.right = {-left.x, -left.y, -left.z};
    view.forward = hostCamera.Row(1);
    view.up = hostCamera.Row(2);
    view.position = hostCamera.Row(3);
    // The finite test comes first because std::clamp would hand a NaN straight back.
    const double fov = std::isfinite(fovDegrees) ? std::clamp(double{fovDegrees}, kNarrowestFov, kWidestFov)
                                                 : kFallbackFov;
    // At 90 degrees on a 1920 pixel wide screen this is 960 / tan(45 degrees), so 960. The clamp
    // above keeps the tangent positive and finite.
    view.focal = width / 2.0 / pxr::portable::Tan(fov / 2 * pxr::portable::kPi / 180);
    view.width = width;
    view.height = height;
    return view;
}

float HostFieldOfView(const HostTable& host) {
    const double now = *host.HostTimeMs;
    const float start = *host.HostCameraFovStartTime, end = *host.HostCameraFovEndTime;
    const float from = *host.HostCameraFovFrom, to = *host.HostCameraFovTo;
    const double span = double{end} - start;
    // Negated so that a NaN span also ends here; the division below then has a positive span.
    // Going from 70 at 1000 ms to 50 at 3000 ms, 1500 ms gives share 0.25 and 65 degrees.
    if (!(span > 0) || now >= end) return to;
    if (now <= start) return from;
    const double share = (now - start) / span;
    return static_cast<float>(from + (double{to} - from) * share);
}

View HostView(const HostTable& host) {
    return ViewFromHostCamera(*host.HostCameraMatrix, HostFieldOfView(host), *host.HostScreenWidth,
                              *host.HostScreenHeight);
}

ViewPoint ToView(const View& view, const Vector3& world) {
    const Vector3 d = Minus(world, view.position);
    return {Dot(d, view.right), Dot(d, view.up), Dot(d, view.forward)};
}

ScreenPosition ToScreen(const View& view, const ViewPoint& p) {
    return {view.width / 2.0 + view.focal * p.x / p.depth, view.height / 2.0 - view.focal * p.y / p.depth};
}

namespace {

// How far a point lies inside each of the five planes (negative: outside).
struct Insides {
    double of[5];
};
Insides InsidesOf(const ViewSides& sides, const ViewPoint& p) {
    // Multiplying by depth instead of dividing keeps each distance linear along a segment, which
    // ClipSegment's shares rely on, and meaningful at zero or negative depth.
    return {{p.depth - kNearPlane, sides.x * p.depth - p.x, sides.x * p.depth + p.x, sides.y * p.depth - p.y,
             sides.y * p.depth + p.y}};
}

}  // namespace

ViewSides SidesOf(const View& view, double margin) {
    return {margin * view.width / 2.0 / view.focal, margin * view.height / 2.0 / view.focal};
}

unsigned OutsideOf(const ViewSides& sides, const ViewPoint& point) {
    const Insides in = InsidesOf(sides, point);
    return unsigned{!(in.of[0] >= 0)} | unsigned{!(in.of[1] >= 0)} << 1 | unsigned{!(in.of[2] >= 0)} << 2 |
           unsigned{!(in.of[3] >= 0)} << 3 | unsigned{!(in.of[4] >= 0)} << 4;
}

bool ClipSegment(const View& view, double margin, ViewPoint& a, ViewPoint& b) {
    const ViewSides sides = SidesOf(view, margin);
    const Insides inA = InsidesOf(sides, a), inB = InsidesOf(sides, b);
    double from = 0, to = 1;  // the part kept, as shares of the way from a to b
    for (int i = 0; i < 5; ++i) {
        const double da = inA.of[i], db = inB.of[i];
        // Written so that a NaN anywhere drops the segment.
        if (!(da >= 0) && !(db >= 0)) return false;
        if (!(da >= 0)) {
            if (!(db > da)) return false;  // NaN
            // The share at which the distance reaches zero: -1 at a and 3 at b give 0.25. The
            // largest entry and the smallest exit over the planes bound the visible part.
            from = std::max(from, da / (da - db));
        } else if (!(db >= 0)) {
            if (!(da > db)) return false;
            to = std::min(to, da / (da - db));
        }
    }
    // Entering one plane after leaving another means the segment passes by a corner without being
    // in view.
    if (!(from <= to)) return false;
    // Copies, because a is overwritten before b is computed from both ends.
    const ViewPoint start = a, end = b;
    const auto at = [&](double t) {
        return ViewPoint{start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t,
                         start.depth + (end.depth - start.depth) * t};
    };
    if (from > 0) a = at(from);
    if (to < 1) b = at(to);
    return true;
}

}  // namespace projection

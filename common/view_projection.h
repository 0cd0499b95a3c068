// Where a world point shows on the screen, seen from the host's camera: the
// one projection behind the plug-in's drawings over the world and the
// sandbox's picture of that world, so that a mark drawn over the world sits
// on its point.
//
// Doubles throughout (SSE2 in both builds, no fused multiply-adds) and the
// tangent from the portable maths, not the C runtime's: the Linux build and
// the game DLLs put a point on the same pixel, bit for bit.
#pragma once

#include "host_records.h"

struct HostTable;

namespace projection {

// The camera as the world is seen from it.
struct View {
    Vector3 position;
    Vector3 right;    // the host's row 0 negated back
    Vector3 forward;  // row 1, the viewing direction
    Vector3 up;       // row 2
    double focal;     // pixels per unit of sideways offset at distance 1
    int width;
    int height;
};

// A point relative to the camera: x to the right, y up, depth along the view.
struct ViewPoint {
    double x, y, depth;
};

// Screen pixels, y downwards.
struct ScreenPosition {
    double x, y;
};

// Nearest distance drawn: nearer parts are cut away.
inline constexpr double kNearPlane = 0.1;

// The view from a host camera matrix (row 0 pointing left) and a horizontal
// field of view in degrees, on a screen of width x height pixels. A field of
// view the host could not render with is taken as the nearest one it could.
View ViewFromHostCamera(const Matrix& hostCamera, float fovDegrees, int width, int height);

// The field of view the host renders with now: its field-of-view group moves
// from HostCameraFovFrom at HostCameraFovStartTime to HostCameraFovTo at
// HostCameraFovEndTime (the plug-in writes both the same).
float HostFieldOfView(const HostTable& host);

// The view the host renders this frame: its camera matrix, field of view and
// screen size as they are now.
View HostView(const HostTable& host);

ViewPoint ToView(const View& view, const Vector3& world);

// Where a point in front of the camera (depth > 0) lands on the screen.
ScreenPosition ToScreen(const View& view, const ViewPoint& point);

// The view's sides `margin` times the screen's half-width and half-height
// out from its centre (1: the screen's edges), as slopes: a point is within
// them while |x| <= x * depth and |y| <= y * depth.
struct ViewSides {
    double x, y;
};
ViewSides SidesOf(const View& view, double margin);

// The planes a point lies outside of, one bit each (the near plane, the
// right, left, top and bottom sides): 0 when it is in view. A point that is
// not a number lies outside all of them. Two points outside one plane
// together have no part of the segment between them in view.
unsigned OutsideOf(const ViewSides& sides, const ViewPoint& point);

// Cuts the segment a-b to the part in front of the near plane and within
// `margin` times the screen's half-width and half-height around its centre
// (1: the screen's edges); a and b become the ends of that part. False, and
// a and b unchanged, when nothing of it is in view or an end is not a number.
bool ClipSegment(const View& view, double margin, ViewPoint& a, ViewPoint& b);

}  // namespace projection

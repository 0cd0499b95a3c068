// The host's picture of its world, as the game would render it: the ground
// with its grid, the buildings, the characters and the player, seen from
// HostCameraMatrix with the field of view of the field-of-view group. Faces
// are clipped to the view (the near plane first) and drawn far ones first with
// SDL_RenderGeometry.
#pragma once

#include <cstdint>
#include <vector>

#include "common/host_records.h"

struct SDL_Renderer;

namespace sandbox {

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

struct ScreenPoint {
    float x, y;
};

struct Colour {
    uint8_t r, g, b;
};

// A flat convex polygon of the world, corners counter-clockwise seen from the
// side that shows.
struct Face {
    Vector3 corners[4];
    int count;
    Colour colour;
    bool twoSided;
};

// Nearest distance drawn: nearer parts of a face are cut away.
inline constexpr double kNearPlane = 0.1;

// The view from a host camera matrix (row 0 pointing left) and a horizontal
// field of view in degrees, on a screen of width x height pixels.
View ViewFromHostCamera(const Matrix& hostCamera, float fovDegrees, int width, int height);

ViewPoint ToView(const View& view, const Vector3& world);
// Where a point in front of the camera lands on the screen (y downwards).
ScreenPoint Project(const View& view, const ViewPoint& point);

// Cuts a convex polygon to the part in front of the near plane and within a
// margin around the screen's sides; empty when nothing of it is in view.
std::vector<ViewPoint> ClipToView(const View& view, const std::vector<ViewPoint>& polygon);

// Everything the host's world shows now: the ground first (it lies under all
// else), then the solids.
void CollectWorldFaces(std::vector<Face>& ground, std::vector<Face>& solids);

// Screen triangles of faces, far ones first, shaded and fogged: what
// DrawWorld hands to SDL.
struct WorldTriangles {
    std::vector<ScreenPoint> points;  // three per triangle
    std::vector<Colour> colours;      // one per point: lit, and faded into the sky with distance
};
WorldTriangles TriangulateWorld(const View& view);

// Draws the host's world as seen from its camera now.
void DrawWorld(SDL_Renderer* renderer, int width, int height);

// Sky colour behind everything.
inline constexpr Colour kSkyColour = {150, 186, 222};

}  // namespace sandbox

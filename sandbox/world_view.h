// The host's picture of its world, as the game would render it: the ground
// with its grid, the buildings, the characters and the player, seen from
// HostCameraMatrix with the field of view of the field-of-view group. Faces
// are clipped to the view (the near plane first) and drawn far ones first with
// SDL_RenderGeometry.
#pragma once

#include <cstdint>
#include <vector>

#include "common/host_records.h"
#include "common/view_projection.h"

struct SDL_Renderer;

namespace sandbox {

// The camera and the points seen from it: the projection the plug-in draws
// over the world with (common/view_projection.h).
using projection::kNearPlane;
using projection::View;
using projection::ViewFromHostCamera;
using projection::ViewPoint;
using projection::ToView;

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

// A camera path drawn over the world while it is edited: the curve the camera
// will follow, a numbered marker at each node with a short line along its
// view, the selected node picked out. Screen-space quads in the DrawQueue,
// projected as the host renders the world this frame (common/view_projection.h):
// a marker sits on its node's point in the picture.
//
// Nothing behind the camera is drawn; a line that passes the near plane is
// cut there, and everything is cut a little beyond the screen's edges.
//
// Quads of one texture are packed into few commands, as triangle lists of up
// to 16 quads (the DrawQueue takes 100 vertices a command): 200 nodes with
// their numbers and a curve through them fit in about a hundred commands. When
// the queue has less room than a drawing needs, the numbers go first (every
// second, fifth, tenth... node keeps its number), then markers, then the
// curve's far end. A number whose box would overlap one already drawn is
// left out: crowded numbers cannot be read.
#pragma once

#include <brisel/brisel.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/host_records.h"
#include "common/view_projection.h"
#include "shaping/camera_path.h"

// The resolved path made ready to be drawn, once each time it changes (not
// each frame): for every stretch of its points, how far they stray from the
// straight line between the stretch's ends. A frame then draws a stretch as
// one straight piece as soon as that stray is under a fraction of a pixel
// seen from the camera, and leaves out a stretch wholly out of view: it
// projects about as many points as the picture needs, however many the
// resolved path has. Points within kFinestStray of a line through their
// neighbours are never drawn (too little to see from any sensible distance).
class PathCurve {
public:
    // World units (metres).
    static constexpr double kFinestStray = 2e-4;

    // Takes the polyline (the track's position keys put in the world) in
    // place of what it held. Allocates; nothing else does. A point that is
    // not a number breaks the line there.
    void Prepare(const Vector3* points, size_t count);
    void Clear();
    bool Empty() const { return stretches_.empty(); }
    // Points kept (those at the ends of some stretch) and stretches.
    size_t PointCount() const { return points_.size(); }
    size_t StretchCount() const { return stretches_.size(); }

    // A run of points, in depth-first order from the whole line down: a
    // stretch is followed by the stretches of its first half, then those of
    // its second; `after` is the index past all of them (the next one when
    // the stretch is not split).
    struct Stretch {
        uint32_t first, last;  // into Points()
        float stray;           // greatest distance of its points from the line first-last; infinite across a break
        uint32_t after;
    };
    const Vector3* Points() const { return points_.data(); }
    const Stretch* Stretches() const { return stretches_.data(); }

private:
    std::vector<Vector3> points_;
    std::vector<Stretch> stretches_;
};

struct PathDrawing {
    // The resolved path in world coordinates (PathCurve::Prepare), or null.
    // Every point of it lies within half a pixel of the line drawn.
    const PathCurve* curve = nullptr;
    // The nodes, numbered from 1 in this order; only position and rotation are read.
    const pxr::PathNode* nodes = nullptr;
    size_t nodeCount = 0;
    int selected = -1;        // index into nodes of the node picked out, or -1
    GUIFont* font = nullptr;  // the numbers' font (its digits); null: no numbers
    // Commands to leave free in the queue for what the frame draws after the
    // path (windows, the cursor): the path takes at most what is left.
    int keepFree = 0;
    // Each quad a command of its own, as a triangle fan like every other quad
    // of ours: for a renderer that draws nothing but fans. The budget then
    // thins the numbers and markers much sooner.
    bool quadPerCommand = false;
};

// What a drawing queued.
struct PathDrawn {
    int commands = 0;    // in the DrawQueue
    int curveQuads = 0;  // pieces of the curve
    int markers = 0;     // nodes marked (a marker and its direction line)
    int numbers = 0;     // nodes numbered
    int numberStep = 0;  // numbers shown on nodes 1, step, 2 step, ... and the selected one; 0: none
};

// Draws the path as the host renders the world now (HostView: its camera
// matrix, field of view and screen size). Call it in the frame callback after
// the camera went to the host, before the windows are drawn over it.
PathDrawn DrawPathInWorld(const PathDrawing& drawing);

// The same, seen from a view of one's own.
PathDrawn DrawPathInView(const PathDrawing& drawing, const projection::View& view);

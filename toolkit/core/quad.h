// The quad recipe every toolkit drawing follows: four vertices, top-left first
// and clockwise, in one command with the common quad states. The vertices go
// straight into the command (see AddCommandInPlace): text is a quad per glyph.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/draw_queue.h"

struct HostTexture;

struct QuadColour {
    uint8_t r, g, b, a;
};

inline constexpr QuadColour kWhite{255, 255, 255, 255};

// One corner of a quad: pixels and texture fractions.
struct QuadCorner {
    float x, y, u, v;
};

// Render states the toolkit's quads do not vary.
inline constexpr float kQuadZ = 0.0f;
inline constexpr float kQuadRhw = 3.33f;

// The colour as the vertex stores it: the 32-bit value 0xAARRGGBB, little-endian.
inline uint32_t VertexColour(QuadColour c) {
    return uint32_t{c.a} << 24 | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | uint32_t{c.b};
}

// Fills one vertex of a quad.
inline void WriteQuadVertex(DrawVertex& out, const QuadCorner& corner, uint32_t colour) {
    out.x = corner.x;
    out.y = corner.y;
    out.z = kQuadZ;
    out.rhw = kQuadRhw;
    std::memcpy(&out.b, &colour, sizeof colour);
    out.u = corner.u;
    out.v = corner.v;
}

// Queues a quad of one colour into queue; a full queue drops it.
inline void QueueQuadInto(DrawQueueRoot& queue, HostTexture* texture, QuadColour colour,
                          const QuadCorner (&corners)[4]) {
    DrawVertex* out = AddCommandInPlace(queue, kQuadStates, HostAddr::Of(texture));
    if (out == nullptr) return;
    const uint32_t packed = VertexColour(colour);
    for (int i = 0; i < 4; ++i) WriteQuadVertex(out[i], corners[i], packed);
}

// Queues a quad of one colour into the host's queue.
void QueueQuad(HostTexture* texture, QuadColour colour, const QuadCorner (&corners)[4]);

// ---------------------------------------------------------------------------
// Rectangles: nearly every quad, a glyph's cell among them
// ---------------------------------------------------------------------------

// A rectangle on the screen, pixels, and the texture rectangle drawn on it, fractions.
struct QuadRect {
    float left, top, right, bottom;
    float uLeft, vTop, uRight, vBottom;
};

// Four 32-bit lanes: a vertex's floats and colour as they lie in memory.
using QuadLanes = uint32_t __attribute__((vector_size(16)));

// The bits of a float, to be stored as they are.
inline uint32_t LaneOf(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Stores four lanes at the index-th 16 bytes from out.
inline void StoreLanes(DrawVertex* out, int index, QuadLanes lanes) {
    std::memcpy(reinterpret_cast<unsigned char*>(out) + index * sizeof lanes, &lanes, sizeof lanes);
}

// Writes the four vertices of r, clockwise from its top-left corner, as
// WriteQuadVertex would one by one: (left, top, uLeft, vTop), (right, top,
// uRight, vTop), (right, bottom, uRight, vBottom), (left, bottom, uLeft,
// vBottom). The 112 bytes go out as seven 16-byte stores rather than
// twenty-eight of four: stores are what a quad costs most.
inline void WriteRectVertices(DrawVertex* out, const QuadRect& r, uint32_t colour) {
    static_assert(sizeof(DrawVertex[4]) == 7 * sizeof(QuadLanes));
    const uint32_t L = LaneOf(r.left), T = LaneOf(r.top), R = LaneOf(r.right), B = LaneOf(r.bottom);
    const uint32_t uL = LaneOf(r.uLeft), vT = LaneOf(r.vTop), uR = LaneOf(r.uRight), vB = LaneOf(r.vBottom);
    const uint32_t Z = LaneOf(kQuadZ), W = LaneOf(kQuadRhw), C = colour;
    // Vertex by vertex: x y z rhw colour u v, 7 lanes each.
    StoreLanes(out, 0, QuadLanes{L, T, Z, W});    // vertex 1 to rhw
    StoreLanes(out, 1, QuadLanes{C, uL, vT, R});  // vertex 1 from colour, vertex 2's x
    StoreLanes(out, 2, QuadLanes{T, Z, W, C});    // vertex 2 from y to colour
    StoreLanes(out, 3, QuadLanes{uR, vT, R, B});  // vertex 2's u and v, vertex 3's x and y
    StoreLanes(out, 4, QuadLanes{Z, W, C, uR});   // vertex 3 from z to u
    StoreLanes(out, 5, QuadLanes{vB, L, B, Z});   // vertex 3's v, vertex 4 to z
    StoreLanes(out, 6, QuadLanes{W, C, uL, vB});  // vertex 4 from rhw
}

// Queues r in one colour into queue; a full queue drops it.
inline void QueueRectInto(DrawQueueRoot& queue, HostTexture* texture, QuadColour colour, const QuadRect& r) {
    DrawVertex* out = AddCommandInPlace(queue, kQuadStates, HostAddr::Of(texture));
    if (out != nullptr) WriteRectVertices(out, r, VertexColour(colour));
}

// Queues a rectangle of one colour with its texture rectangle.
void QueueRect(HostTexture* texture, QuadColour colour, float left, float top, float right, float bottom,
               float uLeft, float vTop, float uRight, float vBottom);

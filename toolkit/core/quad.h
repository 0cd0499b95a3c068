// The quad recipe every toolkit drawing follows: four vertices, top-left first
// and clockwise, in one command with the common quad states. The vertices go
// straight into the command (see AddCommandInPlace): text is a quad per glyph.
#pragma once

#include <bit>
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
// The same lanes as floats; a cast between the two keeps the bits.
using QuadFloats = float __attribute__((vector_size(16)));

// The bits of a float, to be stored as they are.
constexpr uint32_t LaneOf(float f) { return std::bit_cast<uint32_t>(f); }

// Stores four lanes at the index-th 16 bytes from out.
inline void StoreLanes(DrawVertex* out, int index, QuadLanes lanes) {
    std::memcpy(reinterpret_cast<unsigned char*>(out) + index * sizeof lanes, &lanes, sizeof lanes);
}

// The four vertices of a rectangle are 28 lanes, written as seven 16-byte
// stores rather than twenty-eight of four: stores are what a quad costs
// most. Vertex by vertex (x y z rhw colour u v), with L, R, T, B the
// rectangle's edges, C the colour, W the rhw and 0 for z:
//
//   stores  0: L  T  0  W     1: C  uL vT R     2: T  0  W  C
//           3: uR vT R  B     4: 0  W  C  uR    5: vB L  B  0
//           6: W  C  uL vB
//
// A rectangle's top, bottom and colour fill the same lanes for every
// rectangle of a row (the glyphs of a line, the pieces of a bar), so those
// lanes are made once per row and the others are merged in per rectangle.
static_assert(sizeof(DrawVertex[4]) == 7 * sizeof(QuadLanes));
static_assert(LaneOf(kQuadZ) == 0, "z lanes are left zero");

// The lanes a row's top, bottom and colour fill, the others zero.
struct RowLanes {
    QuadLanes lanes[7];
};

// The row of rectangles from top to bottom in this colour (0xAARRGGBB).
inline RowLanes RowLanesOf(float top, float bottom, uint32_t colour) {
    const uint32_t T = LaneOf(top), B = LaneOf(bottom), W = LaneOf(kQuadRhw), C = colour;
    return RowLanes{{{0, T, 0, W}, {C, 0, 0, 0}, {T, 0, W, C}, {0, 0, 0, B}, {0, W, C, 0}, {0, 0, B, 0}, {W, C, 0, 0}}};
}

// A texture rectangle as four lanes: uLeft, vTop, uRight, vBottom.
constexpr QuadLanes TextureLanes(float uLeft, float vTop, float uRight, float vBottom) {
    return QuadLanes{LaneOf(uLeft), LaneOf(vTop), LaneOf(uRight), LaneOf(vBottom)};
}

// Writes the four vertices of the rectangle of the row from left to right,
// clockwise from its top-left corner, with the texture rectangle uv
// (TextureLanes). Lane by lane as in the table above: each lane comes from
// exactly one of the row, uv, left and right, the others holding zero there.
inline void WriteRowRect(DrawVertex* out, const RowLanes& row, float left, float right, QuadLanes uv) {
    // Built as floats and reinterpreted, so that the edges stay in vector registers.
    const auto l = (QuadLanes)QuadFloats{left, 0, 0, 0};
    const auto r = (QuadLanes)QuadFloats{right, 0, 0, 0};
    const QuadLanes* k = row.lanes;
    // Index i < 4 takes lane i of the first vector, 4 + i lane i of the second.
    StoreLanes(out, 0, k[0] | l);
    StoreLanes(out, 1, k[1] | __builtin_shufflevector(uv, r, 5, 0, 1, 4));  // 0 uL vT R
    StoreLanes(out, 2, k[2]);
    StoreLanes(out, 3, k[3] | __builtin_shufflevector(uv, r, 2, 1, 4, 5));  // uR vT R 0
    StoreLanes(out, 4, k[4] | __builtin_shufflevector(uv, r, 5, 5, 5, 2));  // 0 0 0 uR
    StoreLanes(out, 5, k[5] | __builtin_shufflevector(uv, l, 3, 4, 5, 5));  // vB L 0 0
    StoreLanes(out, 6, k[6] | __builtin_shufflevector(uv, r, 5, 5, 0, 3));  // 0 0 uL vB
}

// Writes the four vertices of r, clockwise from its top-left corner.
inline void WriteRectVertices(DrawVertex* out, const QuadRect& r, uint32_t colour) {
    WriteRowRect(out, RowLanesOf(r.top, r.bottom, colour), r.left, r.right,
                 TextureLanes(r.uLeft, r.vTop, r.uRight, r.vBottom));
}

// Queues r in one colour into queue; a full queue drops it.
inline void QueueRectInto(DrawQueueRoot& queue, HostTexture* texture, QuadColour colour, const QuadRect& r) {
    DrawVertex* out = AddCommandInPlace(queue, kQuadStates, HostAddr::Of(texture));
    if (out != nullptr) WriteRectVertices(out, r, VertexColour(colour));
}

// Queues a rectangle of one colour with its texture rectangle.
void QueueRect(HostTexture* texture, QuadColour colour, float left, float top, float right, float bottom,
               float uLeft, float vTop, float uRight, float vBottom);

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

// The corners of a rectangle and of its texture rectangle, clockwise from top-left.
inline void RectCorners(QuadCorner (&out)[4], float left, float top, float right, float bottom, float uLeft,
                        float vTop, float uRight, float vBottom) {
    out[0] = {left, top, uLeft, vTop};
    out[1] = {right, top, uRight, vTop};
    out[2] = {right, bottom, uRight, vBottom};
    out[3] = {left, bottom, uLeft, vBottom};
}

// Queues a rectangle of one colour with its texture rectangle.
void QueueRect(HostTexture* texture, QuadColour colour, float left, float top, float right, float bottom,
               float uLeft, float vTop, float uRight, float vBottom);

// The quad recipe every toolkit drawing follows: four vertices into the host's
// default vertex buffer, top-left first and clockwise, then one command.
#pragma once

#include <cstdint>

struct HostTexture;

struct QuadColour {
    uint8_t r, g, b, a;
};

inline constexpr QuadColour kWhite{255, 255, 255, 255};

// Writes vertex index (1 to 4) of the next quad; pixels and texture fractions.
void SetQuadVertex(int index, float x, float y, QuadColour colour, float u, float v);

// Queues the four vertices written last as one triangle fan.
void QueueQuad(HostTexture* texture);

// The quad recipe and the two packaged quads.
#include "toolkit/core/quad.h"

#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "common/host_table.h"
#include "toolkit/core/draw.h"

// Corners are written in the order given and need not form an upright rectangle, the one shape
// QueueRect takes.
void QueueQuad(HostTexture* texture, QuadColour colour, const QuadCorner (&corners)[4]) {
    QueueQuadInto(*Host().DrawQueue, texture, colour, corners);
}

void QueueRect(HostTexture* texture, QuadColour colour, float left, float top, float right, float bottom,
               float uLeft, float vTop, float uRight, float vBottom) {
    // The braces fill a QuadRect by position, so this order must match its member order.
    QueueRectInto(*Host().DrawQueue, texture, colour, {left, top, right, bottom, uLeft, vTop, uRight, vBottom});
}

void QueueTexturedRect(HostTexture* texture, float left, float top, float right, float bottom,
                       float uLeft, float vTop, float uRight, float vBottom) {
    QueueRect(texture, kWhite, left, top, right, bottom, uLeft, vTop, uRight, vBottom);
}

void QueueFilledRect(float left, float top, float right, float bottom, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Untextured quads carry u = v = 0.
    QueueRect(nullptr, QuadColour{r, g, b, a}, left, top, right, bottom, 0, 0, 0, 0);
}

// Edges are pixels: nothing on this path converts layout units, so callers do that first.
void DrawTexturedRect(HostTexture* texture, float left, float top, float right, float bottom, float uLeft,
                      float vTop, float uRight, float vBottom) {
    // Named, so it lasts until the closing brace; an unnamed temporary would end before the quad
    // is queued.
    const FpuModeScope ownMode;
    QueueTexturedRect(texture, left, top, right, bottom, uLeft, vTop, uRight, vBottom);
}

// The colour is packed alpha first: r 255, g 0, b 0, a 128 becomes 0x80FF0000.
void DrawFilledRect(float left, float top, float right, float bottom, uint8_t r, uint8_t g, uint8_t b,
                    uint8_t a) {
    const FpuModeScope ownMode;
    QueueFilledRect(left, top, right, bottom, r, g, b, a);
}

// The quad recipe and the two packaged quads.
#include "toolkit/core/quad.h"

#include "brisel/brisel.h"
#include "common/draw_queue.h"

namespace {

// Render states in the renderer's numbering, the same for every quad.
constexpr int kQuadVertices = 4;
constexpr int kTriangleFan = 5;
constexpr int kVertexAlphaOn = 1;
constexpr int kBlendSourceAlpha = 5;
constexpr int kBlendInverseSourceAlpha = 6;
constexpr int kFilterLinear = 2;
constexpr float kScreenZ = 0.0f;
constexpr float kRhw = 3.33f;

}  // namespace

void SetQuadVertex(int index, float x, float y, QuadColour colour, float u, float v) {
    SetDrawVertex(kDefaultVertices, index, x, y, kScreenZ, kRhw, colour.r, colour.g, colour.b, colour.a, u, v);
}

void QueueQuad(HostTexture* texture) {
    AddDrawCommand(kDefaultVertices, kQuadVertices, kTriangleFan, texture, kVertexAlphaOn, kBlendSourceAlpha,
                   kBlendInverseSourceAlpha, kFilterLinear);
}

void DrawTexturedRect(HostTexture* texture, float left, float top, float right, float bottom, float uLeft,
                      float vTop, float uRight, float vBottom) {
    SetQuadVertex(1, left, top, kWhite, uLeft, vTop);
    SetQuadVertex(2, right, top, kWhite, uRight, vTop);
    SetQuadVertex(3, right, bottom, kWhite, uRight, vBottom);
    SetQuadVertex(4, left, bottom, kWhite, uLeft, vBottom);
    QueueQuad(texture);
}

void DrawFilledRect(float left, float top, float right, float bottom, uint8_t r, uint8_t g, uint8_t b,
                    uint8_t a) {
    const QuadColour colour{r, g, b, a};
    SetQuadVertex(1, left, top, colour, 0, 0);
    SetQuadVertex(2, right, top, colour, 0, 0);
    SetQuadVertex(3, right, bottom, colour, 0, 0);
    SetQuadVertex(4, left, bottom, colour, 0, 0);
    QueueQuad(nullptr);
}

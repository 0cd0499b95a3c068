// The quad recipe and the two packaged quads.
#include "toolkit/core/quad.h"

#include "brisel/brisel.h"
#include "common/draw_queue.h"
#include "common/host_table.h"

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

// The quad's vertices are gathered here and written to the host's default
// vertex buffer together when the quad is queued: one look-up of the buffer
// per quad instead of one per vertex, text being a quad per glyph. Only the
// vertices set since the last quad are written, so the buffer ends up exactly
// as vertex-by-vertex writes would leave it.
DrawVertex gStaged[kQuadVertices];
unsigned gStagedSet = 0;  // bit i: vertex i + 1 was set since the last quad

}  // namespace

void SetQuadVertex(int index, float x, float y, QuadColour colour, float u, float v) {
    if (index < 1 || index > kQuadVertices) return;  // a quad has no other vertex
    DrawVertex& out = gStaged[index - 1];
    out.x = x;
    out.y = y;
    out.z = kScreenZ;
    out.rhw = kRhw;
    out.b = colour.b;
    out.g = colour.g;
    out.r = colour.r;
    out.a = colour.a;
    out.u = u;
    out.v = v;
    gStagedSet |= 1u << (index - 1);
}

void QueueQuad(HostTexture* texture) {
    if (gStagedSet != 0) {
        DrawVertex* buffer = Host().DrawQueue->defaultVertices.As<DrawVertex>();
        for (int i = 0; i < kQuadVertices; ++i)
            if ((gStagedSet & (1u << i)) != 0) buffer[i] = gStaged[i];
        gStagedSet = 0;
    }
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

/*
 * Appends primitives to the host's draw queue and fills the vertices they are made from. A caller
 * usually writes vertices one by one with SetDrawVertex, then passes the same array to
 * AddDrawCommand, which copies them into the next free command. Both find the default buffer
 * through Resolve and reach the queue root through Host() on each call.
 */
#include "draw_queue.h"

#include <cstring>

#include "host_table.h"

namespace {

DrawVertex* Resolve(const DrawVertex* vertices, const DrawQueueRoot& root) {
    // The marker is only compared, never dereferenced: its value is 1, not a real address.
    if (vertices == kDefaultVertices) return root.defaultVertices.As<DrawVertex>();
    return const_cast<DrawVertex*>(vertices);
}

}  // namespace

void AddDrawCommand(const DrawVertex* vertices, int vertexCount, int primitiveType, const void* texture,
                    int vertexAlpha, int srcBlend, int destBlend, int textureFilter) {
    DrawQueueRoot& root = *Host().DrawQueue;
    const int32_t count = root.count;
    if (count >= kDrawQueueCapacity) return;  // full: the command is lost

    const DrawVertex* source = Resolve(vertices, root);
    // Formed only after the capacity test, so the last usable index is 999.
    DrawCommand& cmd = root.commands.As<DrawCommand>()[count];
    cmd.textureFilter = static_cast<uint8_t>(textureFilter);
    cmd.primitiveType = static_cast<uint8_t>(primitiveType);
    cmd.vertexCount = static_cast<uint8_t>(vertexCount);
    cmd.vertexAlpha = static_cast<uint8_t>(vertexAlpha);
    cmd.srcBlend = static_cast<uint8_t>(srcBlend);
    cmd.destBlend = static_cast<uint8_t>(destBlend);
    // bytes 6 and 7 belong to the renderer
    cmd.texture = HostAddr::Of(texture);
    // Callers never pass more than a command holds; a bad count must still not
    // run over into the next command.
    const int copied = vertexCount < 0 ? 0 : (vertexCount > kDrawCommandVertices ? kDrawCommandVertices : vertexCount);
    // Four vertices copy 112 bytes; the source can be reused straight afterwards.
    std::memcpy(cmd.vertices, source, sizeof(DrawVertex) * static_cast<size_t>(copied));
    root.count = count + 1;
}

void SetDrawVertex(DrawVertex* vertices, int index, float x, float y, float z, float rhw, uint8_t r, uint8_t g,
                   uint8_t b, uint8_t a, float u, float v) {
    // Index 1 writes element 0; nothing checks the range, so 0 would write before the array.
    DrawVertex& out = Resolve(vertices, *Host().DrawQueue)[index - 1];
    out.x = x;
    out.y = y;
    out.z = z;
    out.rhw = rhw;
    out.b = b;
    out.g = g;
    out.r = r;
    out.a = a;
    out.u = u;
    out.v = v;
}

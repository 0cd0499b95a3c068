// The two writers of the DrawQueue. Each deliverable compiles in its own copy.
#pragma once

#include "host_records.h"

// Stands for the hook library's default vertex buffer in place of an array.
inline DrawVertex* const kDefaultVertices = reinterpret_cast<DrawVertex*>(uintptr_t{1});

// Appends one primitive, copying its vertices; dropped when the queue is full.
void AddDrawCommand(const DrawVertex* vertices, int vertexCount, int primitiveType, const void* texture,
                    int vertexAlpha, int srcBlend, int destBlend, int textureFilter);

// Writes vertex number index (1-based) of an array or of the default buffer.
void SetDrawVertex(DrawVertex* vertices, int index, float x, float y, float z, float rhw, uint8_t r, uint8_t g,
                   uint8_t b, uint8_t a, float u, float v);

// ---------------------------------------------------------------------------
// Quads written in place
//
// Text is one command per glyph, so the common quad skips the default vertex
// buffer: its vertices are written straight into the next command. The queue
// holds the same bytes as after SetDrawVertex for 1 to 4 and
// AddDrawCommand(kDefaultVertices, 4, ...); only the default buffer, scratch
// whose contents mean nothing once a command is queued, is left alone.
// ---------------------------------------------------------------------------

// The first six bytes of a command, in their order there.
struct DrawStates {
    uint8_t textureFilter, primitiveType, vertexCount, vertexAlpha, srcBlend, destBlend;
};
static_assert(sizeof(DrawStates) == offsetof(DrawCommand, reserved));

// A textured or flat quad drawn as a triangle fan with alpha blending, the
// states every caller in both deliverables queues.
inline constexpr DrawStates kQuadStates{2, 5, 4, 1, 5, 6};

// Writes a command's states and texture, field by field: bytes 6 and 7
// belong to the renderer.
inline void WriteCommandHeader(DrawCommand& cmd, const DrawStates& states, HostAddr texture) {
    cmd.textureFilter = states.textureFilter;
    cmd.primitiveType = states.primitiveType;
    cmd.vertexCount = states.vertexCount;
    cmd.vertexAlpha = states.vertexAlpha;
    cmd.srcBlend = states.srcBlend;
    cmd.destBlend = states.destBlend;
    cmd.texture = texture;
}

// Appends a command with these states and texture to the queue at root and
// returns its vertices for the caller to fill, or null when the queue is full
// and the command is lost.
inline DrawVertex* AddCommandInPlace(DrawQueueRoot& root, const DrawStates& states, HostAddr texture) {
    const int32_t count = root.count;
    if (count >= kDrawQueueCapacity) return nullptr;
    DrawCommand& cmd = root.commands.As<DrawCommand>()[count];
    WriteCommandHeader(cmd, states, texture);
    root.count = count + 1;
    return cmd.vertices;
}

// Commands appended one after another by one drawing (a line of text): the
// root is read when the run starts and its count written when it ends, so
// the root is not read back after every command. Nothing reads the queue in
// between; the run ends with the queue as AddCommandInPlace leaves it.
struct CommandRun {
    DrawQueueRoot* root;
    int32_t count;
    DrawCommand* next;  // commands[count], once there is room for it
};

// Starts a run at the end of the queue at root.
inline CommandRun StartRun(DrawQueueRoot& root) {
    const int32_t count = root.count;
    // A full queue's next command is never formed: it lies past the array.
    DrawCommand* next = count < kDrawQueueCapacity ? root.commands.As<DrawCommand>() + count : nullptr;
    return CommandRun{&root, count, next};
}

// AddCommandInPlace within a run.
inline DrawVertex* AddCommandInRun(CommandRun& run, const DrawStates& states, HostAddr texture) {
    if (run.count >= kDrawQueueCapacity) return nullptr;
    DrawCommand& cmd = *run.next++;
    WriteCommandHeader(cmd, states, texture);
    ++run.count;
    return cmd.vertices;
}

// Ends a run: the queue holds its commands.
inline void EndRun(const CommandRun& run) { run.root->count = run.count; }

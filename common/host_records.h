// Records that live in host memory. Their sizes and offsets are the host's and
// the renderer's; every build checks them.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Addresses inside host memory
// ---------------------------------------------------------------------------

// A 32-bit address as the host stores it inside its own records. On the
// 64-bit simulated host every host object is allocated below 4 GiB, so the
// same 32-bit field can name it there too.
struct HostAddr {
    uint32_t value = 0;

    // The address of p, or 0 when p does not fit in 32 bits (refused).
    static HostAddr Of(const void* p) {
        const auto raw = reinterpret_cast<uintptr_t>(p);
        if (raw > UINT32_MAX) return HostAddr{0};
        return HostAddr{static_cast<uint32_t>(raw)};
    }
    // The object at this address, typed.
    template <class T>
    T* As() const {
        return reinterpret_cast<T*>(static_cast<uintptr_t>(value));
    }
    // True when p can be stored as a HostAddr.
    static bool Fits(const void* p) { return reinterpret_cast<uintptr_t>(p) <= UINT32_MAX; }

    bool IsNull() const { return value == 0; }
    friend bool operator==(HostAddr a, HostAddr b) { return a.value == b.value; }
};
static_assert(sizeof(HostAddr) == 4);

// ---------------------------------------------------------------------------
// Vectors and matrices
// ---------------------------------------------------------------------------

struct Vector3 {
    float x, y, z;
};
static_assert(sizeof(Vector3) == 12);

// One matrix row: three floats and a word that camera code copies but never
// reads. The word is an integer so that copying it never goes through the FPU.
struct MatrixRow {
    float v[3];
    uint32_t word;
};

// Rows right, forward, up, position; points transform as row vectors.
struct Matrix {
    MatrixRow row[4];

    float& At(int r, int c) { return row[r].v[c]; }
    float At(int r, int c) const { return row[r].v[c]; }
    Vector3 Row(int r) const { return {row[r].v[0], row[r].v[1], row[r].v[2]}; }
    void SetRow(int r, const Vector3& p) {
        row[r].v[0] = p.x;
        row[r].v[1] = p.y;
        row[r].v[2] = p.z;
    }
};
static_assert(sizeof(Matrix) == 64);
static_assert(offsetof(Matrix, row[3]) == 48);

// The host's quaternion record, components in this order.
struct HostQuat {
    float x, y, z, w;
};
static_assert(sizeof(HostQuat) == 16);

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------

// The toolkit's exported header declares the same record for its callers; the
// guard lets a file include both.
#ifndef PX_CMOUSESTATE_DEFINED
#define PX_CMOUSESTATE_DEFINED
struct CMouseState {
    uint8_t lmb;        // 0: left button, nonzero while held
    uint8_t rmb;        // 1: right button
    uint8_t mmb;        // 2: middle button
    uint8_t wheelUp;    // 3
    uint8_t wheelDown;  // 4
    uint8_t unused[7];  // 5-11
    float x;            // 12: horizontal movement this frame
    float y;            // 16: vertical movement this frame, positive upwards
};
#endif
static_assert(sizeof(CMouseState) == 20);
static_assert(offsetof(CMouseState, wheelDown) == 4);
static_assert(offsetof(CMouseState, x) == 12);
static_assert(offsetof(CMouseState, y) == 16);

// ---------------------------------------------------------------------------
// DrawQueue: the screen-space primitives handed to the hook library
// ---------------------------------------------------------------------------

struct DrawVertex {
    float x, y;  // screen pixels, y downwards
    float z;     // always 0
    float rhw;   // always 3.33
    uint8_t b, g, r, a;
    float u, v;
};
static_assert(sizeof(DrawVertex) == 28);
static_assert(offsetof(DrawVertex, rhw) == 12);
static_assert(offsetof(DrawVertex, b) == 16);
static_assert(offsetof(DrawVertex, a) == 19);
static_assert(offsetof(DrawVertex, u) == 20);
static_assert(offsetof(DrawVertex, v) == 24);

inline constexpr int kDrawCommandVertices = 100;
inline constexpr int kDrawQueueCapacity = 1000;

struct DrawCommand {
    uint8_t textureFilter;  // 0
    uint8_t primitiveType;  // 1
    uint8_t vertexCount;    // 2
    uint8_t vertexAlpha;    // 3
    uint8_t srcBlend;       // 4
    uint8_t destBlend;      // 5
    uint8_t reserved[2];    // 6-7: never written
    HostAddr texture;       // 8
    DrawVertex vertices[kDrawCommandVertices];  // 12
};
static_assert(sizeof(DrawCommand) == 2812);
static_assert(offsetof(DrawCommand, destBlend) == 5);
static_assert(offsetof(DrawCommand, texture) == 8);
static_assert(offsetof(DrawCommand, vertices) == 12);

struct DrawQueueRoot {
    HostAddr commands;         // DrawCommand[1000], the hook library's
    int32_t count;             // queued so far
    HostAddr defaultVertices;  // scratch DrawVertex[>= 4], the hook library's
};
static_assert(sizeof(DrawQueueRoot) == 12);
static_assert(offsetof(DrawQueueRoot, count) == 4);
static_assert(offsetof(DrawQueueRoot, defaultVertices) == 8);

// ---------------------------------------------------------------------------
// Characters
// ---------------------------------------------------------------------------

inline constexpr uint32_t kCharacterRecordSize = 1988;

// Of a character record we read only its matrix and whether it can be followed.
struct CharacterRecord {
    uint8_t hostData0[20];
    HostAddr matrix;      // 20: the character's Matrix
    uint32_t followable;  // 24: non-zero while the character can be followed
    uint8_t hostData1[kCharacterRecordSize - 28];
};
static_assert(sizeof(CharacterRecord) == 1988);
static_assert(offsetof(CharacterRecord, matrix) == 20);
static_assert(offsetof(CharacterRecord, followable) == 24);

struct CharacterPool {
    HostAddr records;   // 0: CharacterRecord[slotCount]
    uint32_t hostData;  // 4
    int32_t slotCount;  // 8
};
static_assert(offsetof(CharacterPool, slotCount) == 8);

// Opaque host objects: we only pass their addresses around.
struct HostTxd;
struct HostTexture;
struct HostImage;
struct HostRaster;

// The two-word record HostBmpImageRead takes while the image source byte is 3.
struct HostImageMemorySource {
    const void* data;
    uintptr_t length;
};

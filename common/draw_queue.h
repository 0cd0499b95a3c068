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

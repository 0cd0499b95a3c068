// Small helpers for tests that queue pictures on the simulated host: quads
// as every caller queues them, and our dictionaries loaded into slots.
#pragma once

#include <string>

#include "common/draw_queue.h"
#include "hostsim/hostsim.h"

namespace scene {

struct Rgba {
    uint8_t r, g, b, a;
};
inline constexpr Rgba kWhite = {255, 255, 255, 255};

// One quad: four vertices top-left, top-right, bottom-right, bottom-left into
// the default buffer, queued as a fan with source-alpha blending.
inline void Quad(const HostTexture* texture, float left, float top, float right, float bottom, float u0 = 0,
                 float v0 = 0, float u1 = 1, float v1 = 1, Rgba c = kWhite) {
    SetDrawVertex(kDefaultVertices, 1, left, top, 0, 3.33f, c.r, c.g, c.b, c.a, u0, v0);
    SetDrawVertex(kDefaultVertices, 2, right, top, 0, 3.33f, c.r, c.g, c.b, c.a, u1, v0);
    SetDrawVertex(kDefaultVertices, 3, right, bottom, 0, 3.33f, c.r, c.g, c.b, c.a, u1, v1);
    SetDrawVertex(kDefaultVertices, 4, left, bottom, 0, 3.33f, c.r, c.g, c.b, c.a, u0, v1);
    AddDrawCommand(kDefaultVertices, 4, 5, texture, 1, 5, 6, 2);
}

inline void Fill(float left, float top, float right, float bottom, Rgba c) {
    Quad(nullptr, left, top, right, bottom, 0, 0, 0, 0, c);
}

// A dictionary file loaded into a new slot of that name; its dictionary.
inline HostTxd* LoadTxd(const char* slotName, const std::string& path) {
    const HostTable& h = hostsim::Table();
    const int slot = h.HostTxdAddSlot(slotName);
    h.HostTxdLoad(slot, path.c_str());
    return h.HostTxdGet(slot);
}

inline HostTexture* Find(HostTxd* txd, const char* name) { return hostsim::Table().HostTextureFind(txd, name); }

}  // namespace scene

namespace scene {

// A toolkit font as the files give it: the glyph texture and the widths of
// 0x20..0x7F from the metrics file's [PROP] block, the space's from
// [REPLACEMENT_SPACE_CHAR]. Enough for pictures; the toolkit reads fonts itself.
struct Font {
    const HostTexture* texture = nullptr;
    int widths[96] = {};
    int spaceWidth = 0;
};

Font LoadFont(const std::string& gameTree, const char* name);
// Queues a line of text with its left end at x and its middle at y, `size`
// pixels high, in the glyph grid's layout: cells 0.8 x size wide, 16 columns,
// rows 5/64 of the texture high; returns the x where it ends.
float Text(const Font& font, const char* text, float x, float y, float size, Rgba colour = kWhite);

}  // namespace scene

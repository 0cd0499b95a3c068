// The DrawQueue renderer of the hook library's stand-in, for tests, tools and
// the sandbox. It draws DrawCommands as the hook library does: in queue order,
// each a triangle fan (n vertices, n - 2 triangles), or a triangle list or
// strip as its primitive type says (the path drawn over the world packs its
// quads into lists), with its vertex colours
// (stored blue, green, red, alpha), its texture (null: untextured), source-alpha
// blending and linear filtering, with SDL2's SDL_RenderGeometry.
//
// Off-screen rendering uses SDL's software renderer at a fixed size, so a
// picture is the same on every machine: tests compare pictures with goldens.
//
//   // one frame, after hostsim::Frame():
//   hostsim::Picture picture = hostsim::RenderLastFrame();
//   hostsim::SavePng(picture, "frame.png");
//
//   // every frame, live, in a window or off-screen:
//   hostsim::QueueRenderer renderer(hostsim::QueueRenderer::Target::Window, 1280, 720);
//   renderer.Attach();   // from now on each hostsim::Frame() draws and presents
//
// This library is kept apart from hostsim, so that code linking only the host
// (the plug-in and its tests) needs no SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/host_records.h"

struct SDL_Renderer;

namespace hostsim {

// An RGBA picture: rows from the top, 4 bytes a pixel in the order red, green,
// blue, alpha.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Draws `count` commands in order into a picture of width x height, over
// `background` (stretched to fit) or over opaque black.
Picture RenderCommands(const DrawCommand* commands, int count, int width, int height,
                       const Picture* background = nullptr);

// Draws the commands of the last frame (hostsim::LastFrameCommands) at the
// host's screen size.
Picture RenderLastFrame(const Picture* background = nullptr);

// Writes a picture as PNG; false with the reason in `error` when it cannot.
bool SavePng(const Picture& picture, const std::string& path, std::string* error = nullptr);
// Reads a PNG (or any picture SDL_image reads) as RGBA.
bool LoadPng(const std::string& path, Picture& picture, std::string* error = nullptr);

// The live renderer: once attached, draws the queue after every frame
// callback (before the host empties it). Host textures are uploaded once and
// reused for as long as their pixels stay the same.
class QueueRenderer {
public:
    enum class Target { Headless, Window };

    QueueRenderer(Target target, int width, int height, const char* title = "Pelorix");
    ~QueueRenderer();
    QueueRenderer(const QueueRenderer&) = delete;
    QueueRenderer& operator=(const QueueRenderer&) = delete;

    // False when SDL could not give us a renderer (the reason is in Error()).
    bool Ok() const;
    const std::string& Error() const;

    // Makes this the host's renderer; the destructor detaches it.
    void Attach();
    void Detach();
    // Drawn under every frame; null: opaque black.
    void SetBackground(const Picture* background);
    // Draws into the same SDL renderer after the background and before the
    // queue, each frame: the host's own picture (its 3D world) under the 2D
    // drawing. Null: none.
    using Underlay = void (*)(SDL_Renderer* renderer, int width, int height, void* context);
    void SetUnderlay(Underlay underlay, void* context);
    // Draws over the queue, each frame: what the program around the host
    // shows of its own (never part of the host's picture). Null: none.
    void SetOverlay(Underlay overlay, void* context);
    // Draws commands as one frame (what Attach does after each frame).
    void DrawFrame(const DrawCommand* commands, int count);
    // The last frame drawn.
    Picture ReadFrame() const;
    bool SaveFrame(const std::string& path, std::string* error = nullptr) const;
    // Textures uploaded so far.
    int UploadCount() const;

    struct Canvas;

private:
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace hostsim

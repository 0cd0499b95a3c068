// Drawing DrawCommands with SDL2: the canvas (a window or an off-screen
// surface with SDL's software renderer), the texture cache, and one frame.
#include "hostsim/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <unordered_map>

#include "hostsim/hostsim.h"

namespace hostsim {

namespace {

// Numbering of the render states in a DrawCommand.
constexpr uint8_t kPrimitiveTriangleList = 3;
constexpr uint8_t kPrimitiveTriangleStrip = 4;
constexpr uint8_t kPrimitiveTriangleFan = 5;
constexpr uint8_t kBlendZero = 1;
constexpr uint8_t kBlendOne = 2;
constexpr uint8_t kBlendSourceAlpha = 5;
constexpr uint8_t kFilterNearest = 1;

// Triangle indices of a primitive of n vertices; none for kinds we do not draw.
void TriangleIndices(uint8_t primitive, int n, std::vector<int>& indices) {
    indices.clear();
    // Each vertex from the third on can close a triangle. With n = 4 a fan gives 0,1,2 and 0,2,3,
    // and a strip gives 0,1,2 and 1,2,3. A list closes one only at i = 2, 5, 8 and so on, so
    // leftover vertices of an incomplete triangle are dropped. Fewer than three vertices leave the
    // list empty, which makes Draw skip the command.
    for (int i = 2; i < n; ++i) {
        if (primitive == kPrimitiveTriangleFan) indices.insert(indices.end(), {0, i - 1, i});
        else if (primitive == kPrimitiveTriangleStrip) indices.insert(indices.end(), {i - 2, i - 1, i});
        else if (primitive == kPrimitiveTriangleList && i % 3 == 2) indices.insert(indices.end(), {i - 2, i - 1, i});
    }
}

// Source alpha over inverse source alpha is what every writer asks for; the
// other common pairs map to SDL's modes.
SDL_BlendMode BlendModeOf(const DrawCommand& command) {
    if (command.srcBlend == kBlendOne && command.destBlend == kBlendZero) return SDL_BLENDMODE_NONE;
    if (command.srcBlend == kBlendSourceAlpha && command.destBlend == kBlendOne) return SDL_BLENDMODE_ADD;
    // Any pair not matched above lands here, unknown values included, so a command is still drawn
    // with ordinary alpha blending.
    return SDL_BLENDMODE_BLEND;
}

// Without vertexAlpha the stored alpha is ignored and 255 used instead; the texture's own alpha
// still takes part in the blending.
SDL_Vertex ToSdlVertex(const DrawVertex& v, bool vertexAlpha) {
    SDL_Vertex out;
    out.position = {v.x, v.y};
    out.color = {v.r, v.g, v.b, vertexAlpha ? v.a : uint8_t{255}};
    out.tex_coord = {v.u, v.v};
    return out;
}

}  // namespace

// Holds the SDL objects behind a QueueRenderer, with either a window or a surface as the target.
// It owns the window, surface, renderer and textures, but only borrows the background picture and
// the two callback contexts, which must stay alive while frames are drawn. A null renderer marks a
// canvas that failed to start; Frame and Read test for it.
struct QueueRenderer::Canvas {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    int width = 0, height = 0;
    std::string error;
    const Picture* background = nullptr;
    Underlay underlay = nullptr;
    void* underlayContext = nullptr;
    Underlay overlay = nullptr;
    void* overlayContext = nullptr;
    SDL_Texture* backgroundTexture = nullptr;
    // The picture backgroundTexture was made from, compared by address in Clear to decide on a new
    // upload.
    const Picture* backgroundUploaded = nullptr;
    bool videoStarted = false;
    int uploads = 0;

    // The serial is the one the pixels had when they were uploaded; TextureOf compares it with the
    // current one.
    struct Cached {
        uint64_t serial;
        SDL_Texture* texture;
    };
    std::unordered_map<const HostTexture*, Cached> textures;

    // Every failure leaves renderer null and a reason in error instead of throwing, so the object
    // can be built first and asked through Ok afterwards.
    Canvas(Target target, int w, int h, const char* title) : width(w), height(h) {
        if (w <= 0 || h <= 0) {
            error = "empty canvas";
            return;
        }
        if (target == Target::Window) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                error = SDL_GetError();
                return;
            }
            // Set only once the subsystem has started, so that the destructor's SDL_QuitSubSystem
            // matches a successful start.
            videoStarted = true;
            window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
            if (window != nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        } else {
            surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            if (surface != nullptr) renderer = SDL_CreateSoftwareRenderer(surface);
        }
        // One test covers both steps: if the window or surface could not be made, the renderer was
        // never tried and is still null.
        if (renderer == nullptr) error = SDL_GetError();
    }

    // The order matters: textures belong to the renderer, and the renderer draws into the surface
    // or window, so each goes before what it depends on. The video subsystem is left last, after
    // the window is gone.
    ~Canvas() {
        for (auto& [key, cached] : textures) SDL_DestroyTexture(cached.texture);
        if (backgroundTexture != nullptr) SDL_DestroyTexture(backgroundTexture);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (surface != nullptr) SDL_FreeSurface(surface);
        if (window != nullptr) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Expects tightly packed rows, w * 4 bytes each, and needs a live renderer. The counter feeds
    // UploadCount, through which a caller can see whether the cache saved an upload.
    SDL_Texture* Upload(int w, int h, const uint8_t* rgba) {
        SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (texture != nullptr) SDL_UpdateTexture(texture, nullptr, rgba, w * 4);
        ++uploads;
        return texture;
    }

    // The SDL texture of a host texture, uploaded the first time and again
    // only when its pixels changed. Null for a null or unknown texture.
    SDL_Texture* TextureOf(HostAddr address) {
        const auto* host = address.As<const HostTexture>();
        const TextureView view = ViewTexture(host);
        if (view.rgba == nullptr) return nullptr;
        auto found = textures.find(host);
        // An equal serial means unchanged pixels, so the cached texture is used again. For
        // example, a texture uploaded at serial 7 is reused until RasterSetFromImage gives its
        // raster a newer number.
        if (found != textures.end() && found->second.serial == view.serial) return found->second.texture;
        // The old SDL texture is released before its entry is overwritten below; otherwise the
        // only pointer to it would be lost.
        if (found != textures.end()) SDL_DestroyTexture(found->second.texture);
        SDL_Texture* texture = Upload(view.width, view.height, view.rgba);
        textures[host] = {view.serial, texture};
        return texture;
    }

    // Starts a frame from opaque black, so nothing of the previous frame shows through, then lays
    // the background over it if there is one with a size.
    void Clear() {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (background == nullptr || background->width <= 0 || background->height <= 0) return;
        if (backgroundUploaded != background || backgroundTexture == nullptr) {
            if (backgroundTexture != nullptr) SDL_DestroyTexture(backgroundTexture);
            backgroundTexture = Upload(background->width, background->height, background->rgba.data());
            backgroundUploaded = background;
        }
        // Copied without blending, so the background's own alpha replaces the black instead of
        // mixing with it. The null rectangles in the copy stretch the whole picture over the whole
        // target.
        SDL_SetTextureBlendMode(backgroundTexture, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer, backgroundTexture, nullptr, nullptr);
    }

    void Draw(const DrawCommand& command, std::vector<SDL_Vertex>& vertices, std::vector<int>& indices) {
        // The count comes from the command, so it is capped at the size of the vertex array before
        // anything is read from it.
        const int n = std::min<int>(command.vertexCount, kDrawCommandVertices);
        TriangleIndices(command.primitiveType, n, indices);
        if (indices.empty()) return;
        vertices.clear();
        for (int i = 0; i < n; ++i) vertices.push_back(ToSdlVertex(command.vertices[i], command.vertexAlpha != 0));
        const SDL_BlendMode blend = BlendModeOf(command);
        SDL_Texture* texture = TextureOf(command.texture);
        if (texture != nullptr) {
            SDL_SetTextureBlendMode(texture, blend);
            SDL_SetTextureScaleMode(texture,
                                    command.textureFilter == kFilterNearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        } else {
            // SDL_RenderGeometry takes the blend mode from the texture when there is one and from
            // the renderer's draw state otherwise, so the mode has to be set in a different place
            // for untextured commands.
            SDL_SetRenderDrawBlendMode(renderer, blend);
        }
        SDL_RenderGeometry(renderer, texture, vertices.data(), n, indices.data(), static_cast<int>(indices.size()));
    }

    // Later steps paint over earlier ones: background, underlay, the commands in queue order, then
    // the overlay. A canvas without a renderer ignores the call.
    void Frame(const DrawCommand* commands, int count) {
        if (renderer == nullptr) return;
        Clear();
        if (underlay != nullptr) underlay(renderer, width, height, underlayContext);
        // Shared by all commands of the frame; Draw empties and refills them, which keeps their
        // memory from one command to the next.
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        for (int i = 0; i < count; ++i) Draw(commands[i], vertices, indices);
        if (overlay != nullptr) overlay(renderer, width, height, overlayContext);
        if (window != nullptr) SDL_RenderPresent(renderer);
    }

    // Returns an empty 0 x 0 picture when there is no renderer; SavePng then reports it as an
    // empty picture.
    Picture Read() const {
        Picture picture;
        if (renderer == nullptr) return picture;
        picture.width = width;
        picture.height = height;
        picture.rgba.resize(static_cast<size_t>(width) * height * 4);
        if (surface != nullptr) {
            // The software renderer draws straight into the surface.
            for (int y = 0; y < height; ++y)
                std::copy_n(static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                            static_cast<size_t>(width) * 4, &picture.rgba[static_cast<size_t>(y) * width * 4]);
        } else {
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, picture.rgba.data(), width * 4);
        }
        return picture;
    }
};

namespace {

// The host's hook takes a plain function and a context pointer, so this turns the context back
// into the renderer that Attach registered.
void DrawAfterFrame(const DrawCommand* commands, int count, void* context) {
    static_cast<QueueRenderer*>(context)->DrawFrame(commands, count);
}

}  // namespace

QueueRenderer::QueueRenderer(Target target, int width, int height, const char* title)
    : canvas_(std::make_unique<Canvas>(target, width, height, title)) {}

// The host holds a raw pointer to this object after Attach, so it must be cleared before canvas_
// is destroyed.
QueueRenderer::~QueueRenderer() { Detach(); }

bool QueueRenderer::Ok() const { return canvas_->renderer != nullptr; }
const std::string& QueueRenderer::Error() const { return canvas_->error; }
void QueueRenderer::Attach() { SetFrameRenderer(DrawAfterFrame, this); }
void QueueRenderer::Detach() { SetFrameRenderer(nullptr, nullptr); }
// Only the pointer is kept; the picture must outlive the frames drawn with it.
void QueueRenderer::SetBackground(const Picture* background) { canvas_->background = background; }
void QueueRenderer::SetOverlay(Underlay overlay, void* context) {
    canvas_->overlay = overlay;
    canvas_->overlayContext = context;
}

void QueueRenderer::SetUnderlay(Underlay underlay, void* context) {
    canvas_->underlay = underlay;
    canvas_->underlayContext = context;
}
void QueueRenderer::DrawFrame(const DrawCommand* commands, int count) { canvas_->Frame(commands, count); }
Picture QueueRenderer::ReadFrame() const { return canvas_->Read(); }
int QueueRenderer::UploadCount() const { return canvas_->uploads; }

bool QueueRenderer::SaveFrame(const std::string& path, std::string* error) const {
    return SavePng(ReadFrame(), path, error);
}

// Builds a canvas for this one call, so no texture cache is carried over and textures are uploaded
// afresh each time. If the canvas cannot be made, Frame does nothing and the result is an empty
// picture.
Picture RenderCommands(const DrawCommand* commands, int count, int width, int height, const Picture* background) {
    QueueRenderer::Canvas canvas(QueueRenderer::Target::Headless, width, height, "");
    canvas.background = background;
    canvas.Frame(commands, count);
    return canvas.Read();
}

// The screen size is read through the host table at the time of the call, so a changed size
// applies to the next picture.
Picture RenderLastFrame(const Picture* background) {
    const std::vector<DrawCommand>& commands = LastFrameCommands();
    return RenderCommands(commands.data(), static_cast<int>(commands.size()), *Table().HostScreenWidth,
                          *Table().HostScreenHeight, background);
}

}  // namespace hostsim

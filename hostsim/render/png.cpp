// Pictures to and from PNG files with SDL2_image.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "hostsim/render/renderer.h"

namespace hostsim {

// Converts between a Picture's tightly packed RGBA bytes and SDL surfaces, so that SDL_image can
// write and read the files. Both directions return false on failure and fill the error text when
// the caller gave one; loading touches the caller's picture only after decoding and conversion
// have worked.
bool SavePng(const Picture& picture, const std::string& path, std::string* error) {
    if (picture.width <= 0 || picture.height <= 0) {
        if (error) *error = "empty picture";
        return false;
    }
    // The surface borrows the picture's bytes without copying, hence the const_cast; freeing it
    // leaves them in place.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.rgba.data()),
                                                              picture.width, picture.height, 32, picture.width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    const bool ok = surface != nullptr && IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok && error) *error = SDL_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

bool LoadPng(const std::string& path, Picture& picture, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        if (error) *error = SDL_GetError();
        return false;
    }
    picture.width = rgba->w;
    picture.height = rgba->h;
    picture.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    // Row by row, since a surface's pitch may be larger than width * 4 while a Picture has no
    // padding.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&picture.rgba[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace hostsim

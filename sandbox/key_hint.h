// The window's one-line reminder of the keys, drawn by the sandbox itself over
// the game's picture (never into the host's draw queue, which stays the
// plug-in's). F1 shows and hides it.
#pragma once

#include <SDL.h>

#include <array>
#include <string>
#include <vector>

namespace sandbox {

class KeyHint {
public:
    // Reads the game directory's font (DATA/FONTS/px_font.DAT and .TXD); false
    // without it, and then nothing is drawn.
    bool Load(const std::string& gameDirectory);
    void Toggle() { shown_ = !shown_; }
    bool Shown() const { return shown_; }
    // A dark band along the top of the window with the line in it.
    // The glyph texture lives with the renderer it was made for, which frees it.
    void Draw(SDL_Renderer* renderer, int width, int height);

    static const char* const kText;

private:
    bool shown_ = true;
    bool loaded_ = false;
    int glyphsWidth_ = 0, glyphsHeight_ = 0;
    std::vector<uint8_t> glyphs_;      // the glyph grid, RGBA
    std::array<int, 96> advances_{};   // of 0x20 to 0x7F, in 1/32 of a cell's width
    SDL_Renderer* uploadedFor_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

}  // namespace sandbox

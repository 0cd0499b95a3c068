/*
 * Reads a font's glyph texture and character widths from a .TXD and .DAT pair, then queues text
 * through Quad, one quad per visible character, with Text stepping x by the widths LoadFont
 * stored.
 */
#include "scene.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace scene {

Font LoadFont(const std::string& gameTree, const char* name) {
    Font font;
    const std::string base = gameTree + "/DATA/FONTS/" + name;
    font.texture = Find(LoadTxd(name, base + ".TXD"), "font");
    std::ifstream in(base + ".DAT");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("[PROP]", 0) == 0) {
            // Twelve rows of eight fill all 96 widths: row 2, column 1 is index 17, character
            // 0x31.
            for (int row = 0; row < 12 && std::getline(in, line); ++row) {
                std::istringstream numbers(line);
                for (int col = 0; col < 8; ++col) numbers >> font.widths[row * 8 + col];
            }
        } else if (line.rfind("[REPLACEMENT_SPACE_CHAR]", 0) == 0 && std::getline(in, line)) {
            font.spaceWidth = std::atoi(line.c_str());
        }
    }
    return font;
}

float Text(const Font& font, const char* text, float x, float y, float size, Rgba colour) {
    const float cell = 0.8f * size;
    for (const char* p = text; *p != '\0'; ++p) {
        const int ch = static_cast<unsigned char>(*p);
        if (ch < 0x20 || ch > 0x7F) continue;
        if (ch != ' ') {
            const int n = ch - 0x20;
            const float u = (n % 16) * 0.0625f, v = (n / 16) * 0.078125f;
            Quad(font.texture, x, y - size / 2, x + cell, y + size / 2, u, v, u + 0.0625f, v + 0.078125f, colour);
        }
        // Widths are in 32nds of a cell: at size 40 the cell is 32 pixels, so width 20 moves x by
        // 20.
        x += (ch == ' ' ? font.spaceWidth : font.widths[ch - 0x20]) * cell / 32;
    }
    return x;
}

}  // namespace scene

// The logo banner shown on the settings screen: the name Pelorix beside a
// camera, drawn with Cairo and written as the 24-bit BMP the plug-in embeds.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>

#include "assets.h"

namespace assets {

namespace {

// DrawLogoBmp loads the font through FreeType, wraps it for Cairo and runs Background, Camera and
// Lettering in that order on one image surface, each painting over what is already there.
// EncodeBmp then turns the finished pixels into bytes, which reach the caller's vector only when
// the font could be opened. Coordinates are fixed pixel positions with y growing downwards; only
// the gradient and the frame follow kLogoWidth and kLogoHeight.
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kBmpHeaderBytes = 54;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr int kTrailingPadding = 2;  // as many writers add, making the 90 056 bytes

// Lowest byte first, as BMP wants it on any machine: 900 goes out as 84 03 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Only builds the path; the caller fills or strokes it. Cairo joins successive arcs with straight
// lines, so the four corners, taken clockwise from the top right, are enough to give the sides.
// The new sub-path keeps a line from being drawn in from an earlier current point.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void Background(cairo_t* cr) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kLogoHeight);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.13, 0.16, 0.22);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.05, 0.06, 0.09);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this gives up only ours.
    cairo_pattern_destroy(p);
    // A stroke is centred on its path: inset by 2 and 2 wide, the frame covers pixels 1 to 3 from
    // each edge.
    RoundedRect(cr, 2, 2, kLogoWidth - 4, kLogoHeight - 4, 10);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgb(cr, 0.80, 0.84, 0.89);
    cairo_stroke(cr);
}

// A camera seen from the front: body, viewfinder, lens with a blue ring.
void Camera(cairo_t* cr) {
    RoundedRect(cr, 34, 22, 24, 16, 3);
    cairo_set_source_rgb(cr, 0.80, 0.84, 0.89);
    cairo_fill(cr);
    // The body starts at y 32 while the viewfinder reaches down to 38; the overlap in one colour
    // makes them a single shape.
    RoundedRect(cr, 18, 32, 78, 52, 9);
    cairo_set_source_rgb(cr, 0.80, 0.84, 0.89);
    cairo_fill(cr);
    cairo_arc(cr, 57, 58, 21, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 0.09, 0.11, 0.15);
    cairo_fill(cr);
    cairo_arc(cr, 57, 58, 14, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 0.36, 0.58, 0.88);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_arc(cr, 52, 53, 4, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_fill(cr);
    cairo_arc(cr, 86, 41, 3.5, 0, 2 * kPi);  // the lamp
    cairo_set_source_rgb(cr, 0.90, 0.30, 0.25);
    cairo_fill(cr);
}

void Lettering(cairo_t* cr, cairo_font_face_t* face) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, 44);
    cairo_move_to(cr, 110, 64);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_show_text(cr, "Pelorix");
    cairo_set_font_size(cr, 13);
    cairo_move_to(cr, 113, 84);
    cairo_set_source_rgb(cr, 0.36, 0.58, 0.88);
    cairo_show_text(cr, "F R E E   C A M E R A");
}

// The 24-bit bottom-up BMP file image of an RGB24 surface.
std::vector<uint8_t> EncodeBmp(cairo_surface_t* surface) {
    // Rows are written without padding, which BMP allows only while their length is a multiple of
    // 4; another width must keep to that or add padding.
    const uint32_t rowBytes = kLogoWidth * 3;  // 900, a multiple of 4
    const uint32_t fileBytes = kBmpHeaderBytes + rowBytes * kLogoHeight + kTrailingPadding;
    std::vector<uint8_t> bmp = {'B', 'M'};
    Put32(bmp, fileBytes);
    Put32(bmp, 0);  // two reserved words
    Put32(bmp, kBmpHeaderBytes);
    Put32(bmp, kInfoHeaderBytes);
    Put32(bmp, kLogoWidth);
    Put32(bmp, kLogoHeight);  // positive: bottom-up rows
    Put16(bmp, 1);            // planes
    Put16(bmp, 24);
    for (int i = 0; i < 6; ++i) Put32(bmp, 0);  // no compression, image size, resolution, colours
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = kLogoHeight - 1; y >= 0; --y)
        for (int x = 0; x < kLogoWidth; ++x) {
            uint32_t xrgb;
            // Each pixel is a 32-bit word in the machine's own byte order, so the colours are
            // taken by shifting, not by byte position. Rows are found through the stride, which
            // Cairo chooses.
            std::memcpy(&xrgb, data + static_cast<size_t>(y) * stride + x * 4, 4);
            bmp.push_back(static_cast<uint8_t>(xrgb));        // blue
            bmp.push_back(static_cast<uint8_t>(xrgb >> 8));   // green
            bmp.push_back(static_cast<uint8_t>(xrgb >> 16));  // red
        }
    // Adds the trailing zero bytes already counted in the header's file size: 54 + 900 * 100 + 2 =
    // 90056.
    bmp.resize(fileBytes, 0);
    return bmp;
}

}  // namespace

bool DrawLogoBmp(const std::string& fontFile, std::vector<uint8_t>& bmp, std::string& error) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // If the first call fails the second is skipped and library is still null, hence the test
    // before freeing it.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
        if (library) FT_Done_FreeType(library);
        error = "cannot read the font " + fontFile;
        return false;
    }
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kLogoWidth, kLogoHeight);
    cairo_t* cr = cairo_create(surface);
    Background(cr);
    Camera(cr);
    Lettering(cr, cairoFace);
    cairo_destroy(cr);
    // Pending drawing must reach the pixel memory before EncodeBmp reads it directly.
    cairo_surface_flush(surface);
    bmp = EncodeBmp(surface);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(cairoFace);  // Cairo may keep the face cached: free FreeType's only after
    // Drops Cairo's font caches, which could still refer to the FreeType face. It needs every
    // Cairo object in the process to be gone, so it comes after the three destroy calls.
    cairo_debug_reset_static_data();
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

}  // namespace assets

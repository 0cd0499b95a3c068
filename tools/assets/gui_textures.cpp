// The toolkit's textures, drawn with Cairo: a dark theme with light frames.
// The atlas "gui" holds the pieces that widgets cut by texture coordinates;
// the named textures are the window frame, the list frame, the scroll bar
// and the check box.
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <functional>

#include "assets.h"

namespace assets {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Colour {
    double r, g, b;
};
// The theme.
constexpr Colour kOutline = {0.05, 0.06, 0.08};
constexpr Colour kFrameLight = {0.80, 0.84, 0.89};
constexpr Colour kFrameShade = {0.58, 0.63, 0.70};
constexpr Colour kFrameInner = {0.30, 0.34, 0.41};
constexpr Colour kTitleTop = {0.23, 0.37, 0.55};
constexpr Colour kTitleBottom = {0.12, 0.20, 0.32};
constexpr Colour kBarTop = {0.33, 0.37, 0.45};
constexpr Colour kBarBottom = {0.16, 0.18, 0.23};
constexpr Colour kAccent = {0.36, 0.58, 0.88};
constexpr Colour kTick = {0.42, 0.86, 0.50};
constexpr Colour kFieldFill = {0.93, 0.94, 0.96};
constexpr Colour kFieldFrame = {0.48, 0.54, 0.62};

constexpr int kAtlasSize = 1024;

// A Cairo drawing that becomes a texture.
class Canvas {
public:
    Canvas(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), cr_(cairo_create(surface_)) {}
    ~Canvas() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    cairo_t* cr() { return cr_; }

    // Cairo keeps premultiplied native-endian ARGB; textures are straight RGBA.
    Texture ToTexture(const std::string& name) {
        cairo_surface_flush(surface_);
        Texture t{name, cairo_image_surface_get_width(surface_), cairo_image_surface_get_height(surface_), {}};
        const int stride = cairo_image_surface_get_stride(surface_);
        const uint8_t* data = cairo_image_surface_get_data(surface_);
        t.rgba.resize(static_cast<size_t>(t.width) * t.height * 4);
        for (int y = 0; y < t.height; ++y) {
            for (int x = 0; x < t.width; ++x) {
                uint32_t argb;
                std::memcpy(&argb, data + static_cast<size_t>(y) * stride + x * 4, 4);
                const uint32_t a = argb >> 24;
                uint8_t* out = &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
                for (int c = 0; c < 3; ++c) {
                    const uint32_t premultiplied = (argb >> (16 - 8 * c)) & 0xFF;
                    out[c] = static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (premultiplied * 255 + a / 2) / a));
                }
                out[3] = static_cast<uint8_t>(a);
            }
        }
        return t;
    }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

void SetColour(cairo_t* cr, Colour c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void VerticalGradient(cairo_t* cr, double top, double bottom, Colour from, Colour to) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgb(p, 0, from.r, from.g, from.b);
    cairo_pattern_add_color_stop_rgb(p, 1, to.r, to.g, to.b);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// ---------------------------------------------------------------------------
// Frames by profile: outline, light band, inner shade
// ---------------------------------------------------------------------------

// The frame's colour at depth t, 0 on its outer edge to 1 on its inner edge.
Colour FrameProfile(double t) {
    if (t < 0.14) return kOutline;
    if (t > 0.84) return kFrameInner;
    const double k = (t - 0.14) / 0.70;
    return {kFrameLight.r + (kFrameShade.r - kFrameLight.r) * k, kFrameLight.g + (kFrameShade.g - kFrameLight.g) * k,
            kFrameLight.b + (kFrameShade.b - kFrameLight.b) * k};
}

void PutPixel(Texture& t, int x, int y, Colour c, double alpha) {
    uint8_t* p = &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
    p[0] = static_cast<uint8_t>(std::lround(c.r * 255));
    p[1] = static_cast<uint8_t>(std::lround(c.g * 255));
    p[2] = static_cast<uint8_t>(std::lround(c.b * 255));
    p[3] = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
}

// A texture painted pixel by pixel: `depth` gives the frame depth at a pixel
// centre (negative: outside the frame, transparent).
Texture PaintFrame(const std::string& name, int width, int height,
                   const std::function<double(double x, double y)>& depth, double band) {
    Texture t{name, width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double d = depth(x + 0.5, y + 0.5);  // in pixels from the outer edge
            if (d < -1) continue;
            PutPixel(t, x, y, FrameProfile(std::clamp(d / band, 0.0, 1.0)), d + 1);  // one pixel of edge smoothing
        }
    return t;
}

// "list_corners": 2 x 2 quarter rings around the centre; "list_horisontal_borders":
// top half outer edge up, bottom half outer edge down; "list_vertical_borders":
// left half outer edge left, right half outer edge right.
std::vector<Texture> ListFrame() {
    constexpr int n = 32;
    constexpr double half = n / 2.0;
    return {
        PaintFrame("list_corners", n, n, [](double x, double y) { return half - std::hypot(x - half, y - half); },
                   half),
        PaintFrame("list_horisontal_borders", n, n, [](double, double y) { return y < half ? y : n - y; }, half),
        PaintFrame("list_vertical_borders", n, n, [](double x, double) { return x < half ? x : n - x; }, half),
    };
}

// ---------------------------------------------------------------------------
// Window frame
// ---------------------------------------------------------------------------

// "window_side_bar": u 0 is the outer edge, u 0.5 the inner edge (the right
// side is drawn mirrored); the right half repeats it mirrored.
Texture WindowSideBar() {
    constexpr int n = 32;
    return PaintFrame("window_side_bar", n, n, [](double x, double) { return x < n / 2.0 ? x : n - x; }, n / 2.0);
}

// Frame depth (0 outer .. 1 inner) where two frame bands meet at a corner:
// tx and ty are the depths across each band; the outer corner is rounded.
double CornerDepth(double tx, double ty) {
    if (tx < 1 && ty < 1) return 1 - std::hypot(1 - tx, 1 - ty);
    return std::min(tx, ty);
}

// Paints a pixel of frame at depth t (0 outer .. 1 inner); `pixelsAcross` is
// how many pixels the band is thick, for one pixel of edge smoothing.
void PutFrame(Texture& t, int x, int y, double depth, double pixelsAcross) {
    const double alpha = depth * pixelsAcross + 1;
    if (alpha <= 0) return;
    PutPixel(t, x, y, FrameProfile(std::clamp(depth, 0.0, 1.0)), alpha);
}

// "window_up_bar": quarters left corner, title bar, right corner. The corners
// continue the side frame and round its top; the title bar has the frame's
// edge on top and a blue band for the title.
Texture WindowUpBar() {
    constexpr int w = 128, h = 64, q = w / 4;
    constexpr double rim = 12;  // pixels of frame edge on top, to the profile's inner shade
    Texture t{"window_up_bar", w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double ty = py / rim * 0.84;
            if (x >= q && x < w - q) {
                if (ty < 0.84) PutFrame(t, x, y, ty, rim);
                else if (py > h - 2) PutPixel(t, x, y, kFrameInner, 1);
                else {
                    const double k = (py - rim) / (h - rim);
                    PutPixel(t, x, y,
                             {kTitleTop.r + (kTitleBottom.r - kTitleTop.r) * k,
                              kTitleTop.g + (kTitleBottom.g - kTitleTop.g) * k,
                              kTitleTop.b + (kTitleBottom.b - kTitleTop.b) * k},
                             1);
                }
                continue;
            }
            const double tx = (x < q ? px : w - px) / q;
            PutFrame(t, x, y, CornerDepth(tx, ty), rim);
        }
    return t;
}

// "window_down_bar": quarters left corner, bottom edge, right corner, drawn
// 8 units high: the frame's bottom band with rounded outer corners.
Texture WindowDownBar() {
    constexpr int w = 128, h = 32, q = w / 4;
    Texture t{"window_down_bar", w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double ty = (h - (y + 0.5)) / h;
            const double tx = x < q || x >= w - q ? (x < q ? x + 0.5 : w - x - 0.5) / q : 1;
            PutFrame(t, x, y, CornerDepth(tx, ty), h);
        }
    return t;
}

// ---------------------------------------------------------------------------
// Scroll bar and check box
// ---------------------------------------------------------------------------

void Arrow(cairo_t* cr, double cx, double cy, double size, bool up) {
    const double s = up ? -1 : 1;
    cairo_move_to(cr, cx - size, cy - s * size * 0.5);
    cairo_line_to(cr, cx + size, cy - s * size * 0.5);
    cairo_line_to(cr, cx, cy + s * size * 0.6);
    cairo_close_path(cr);
}

// Four 32 x 32 images stacked: up, up pressed, down, down pressed.
Texture ScrollButtons() {
    Canvas c(32, 128);
    cairo_t* cr = c.cr();
    for (int i = 0; i < 4; ++i) {
        const bool pressed = i % 2 == 1, up = i < 2;
        const double top = i * 32.0;
        RoundedRect(cr, 2, top + 2, 28, 28, 6);
        if (pressed) SetColour(cr, kAccent);
        else VerticalGradient(cr, top + 2, top + 30, kBarTop, kBarBottom);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2.5);
        SetColour(cr, kFrameLight);
        cairo_stroke(cr);
        Arrow(cr, 16, top + 16 + (pressed ? 1 : 0), 7, up);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
    return c.ToTexture("scroll_buttons");
}

// Two 32 x 64 images side by side: normal, dragged.
Texture Scroller() {
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    for (int i = 0; i < 2; ++i) {
        const double left = i * 32.0;
        RoundedRect(cr, left + 3, 3, 26, 58, 10);
        SetColour(cr, i == 0 ? kFrameShade : kAccent);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2.5);
        SetColour(cr, i == 0 ? kFrameLight : Colour{0.85, 0.92, 1.0});
        cairo_stroke(cr);
        cairo_set_line_width(cr, 3);
        for (int k = -1; k <= 1; ++k) {  // grip
            cairo_move_to(cr, left + 10, 32 + k * 8);
            cairo_line_to(cr, left + 22, 32 + k * 8);
        }
        SetColour(cr, i == 0 ? kFrameInner : Colour{0.10, 0.22, 0.40});
        cairo_stroke(cr);
    }
    return c.ToTexture("scroller");
}

Texture CheckBox(bool checked) {
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    RoundedRect(cr, 4, 4, 56, 56, 9);
    VerticalGradient(cr, 4, 60, {0.10, 0.11, 0.14}, {0.18, 0.20, 0.25});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 5);
    SetColour(cr, kFrameLight);
    cairo_stroke(cr);
    if (checked) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 16, 33);
        cairo_line_to(cr, 28, 45);
        cairo_line_to(cr, 49, 19);
        cairo_set_line_width(cr, 11);
        SetColour(cr, kOutline);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 7);
        SetColour(cr, kTick);
        cairo_stroke(cr);
    }
    return c.ToTexture(checked ? "check_true" : "check_false");
}

// ---------------------------------------------------------------------------
// The atlas
// ---------------------------------------------------------------------------

// The button bar, texels (0, 0) - (268, 106): caps of 42 on either side of a
// middle that is the same in every column, so that it stretches.
void AtlasButton(cairo_t* cr) {
    RoundedRect(cr, 3, 3, 262, 100, 38);
    VerticalGradient(cr, 3, 103, kBarTop, kBarBottom);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 5);
    SetColour(cr, kFrameLight);
    cairo_stroke(cr);
    RoundedRect(cr, 9, 9, 250, 40, 20);  // soft highlight on the upper half
    cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
    cairo_fill(cr);
}

// The text field box, texels (26, 532) - (482, 578): light, for black text.
void AtlasTextField(cairo_t* cr) {
    RoundedRect(cr, 27.5, 533.5, 453, 43, 6);
    SetColour(cr, kFieldFill);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    SetColour(cr, kFieldFrame);
    cairo_stroke(cr);
}

// The slider track, u 0 - 0.538 and v 0.6 - 0.61 (texels 0 - 551, 614.4 - 624.6):
// painted a little beyond on every side so that filtering finds no edge.
void AtlasSliderTrack(cairo_t* cr) {
    cairo_rectangle(cr, 0, 610, 556, 19);
    VerticalGradient(cr, 614, 625, kFrameLight, kFrameShade);
    cairo_fill(cr);
}

// The cursor, texels (960, 960) - (1024, 1024): an arrow whose tip, the hot
// spot, is the top-left corner.
void AtlasCursor(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 960, 960);
    cairo_move_to(cr, 2.5, 2.5);
    cairo_line_to(cr, 2.5, 50);
    cairo_line_to(cr, 14, 39);
    cairo_line_to(cr, 23, 58);
    cairo_line_to(cr, 32, 54);
    cairo_line_to(cr, 23, 36);
    cairo_line_to(cr, 39, 36);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 3.5);
    SetColour(cr, kOutline);
    cairo_stroke(cr);
    cairo_restore(cr);
}

Texture Atlas() {
    Canvas c(kAtlasSize, kAtlasSize);
    AtlasButton(c.cr());
    AtlasTextField(c.cr());
    AtlasSliderTrack(c.cr());
    AtlasCursor(c.cr());
    return c.ToTexture("gui");
}

}  // namespace

std::vector<Texture> DrawGuiTextures() {
    std::vector<Texture> textures = {Atlas(), WindowUpBar(), WindowDownBar(), WindowSideBar()};
    for (Texture& t : ListFrame()) textures.push_back(std::move(t));
    textures.push_back(ScrollButtons());
    textures.push_back(Scroller());
    textures.push_back(CheckBox(true));
    textures.push_back(CheckBox(false));
    return textures;
}

}  // namespace assets

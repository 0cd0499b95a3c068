/*
 * Draws one track as a PNG picture: the path from above and from the right, then field of view and
 * speed against time. PlotTrackPng samples playback once and hands the same samples to the views,
 * so that they show one and the same motion. It settles scale, grid step and arrow interval before
 * it draws anything; the Draw functions then map world units, degrees or seconds to pixels. A view
 * draws its grid and labels first, clips to its area for the curve and marks, and draws the frame
 * last. All drawing goes through one Canvas, whose Cairo state carries over from call to call.
 * What cannot be drawn is reported as a PlotError.
 */
#include "pxr_plot.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "playback_samples.h"

namespace pxr {

namespace {

// ---------------------------------------------------------------------------
// Constants of the picture
// ---------------------------------------------------------------------------

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

constexpr int kPathSteps = 2000;        // even samples along the track, key times besides
constexpr int kMostViewArrows = 24;     // per view; the interval grows to keep to it
constexpr double kViewArrowPixels = 30;  // length of a view direction seen side on
constexpr double kMarginFraction = 0.08; // of a path view's extent, around the path
// Exactly 60 keys are still drawn full size, 61 are small.
constexpr size_t kMostFullMarkers = 60;  // keys of a kind beyond which they are drawn small, as on a dense track
// A full dot (radius 3.5) fits inside a full square, whose 1.5 pixel outline leaves 4.5 - 0.75 =
// 3.75 free around the centre. A position key and a rotation key at one place therefore both show.
constexpr double kDotRadius = 3.5, kSmallDotRadius = 1.3;
constexpr double kSquareHalf = 4.5, kSmallSquareHalf = 1.6;

struct Rgb {
    double r, g, b;
};
constexpr Rgb kInk{0.12, 0.12, 0.14};
constexpr Rgb kGrid{0.86, 0.87, 0.89};
constexpr Rgb kFrame{0.55, 0.56, 0.6};
constexpr Rgb kPath{0.13, 0.30, 0.70};
// Field-of-view keys use this colour too; the legend gives both kinds one entry.
constexpr Rgb kPositionKey{0.93, 0.50, 0.10};
constexpr Rgb kRotationKey{0.55, 0.20, 0.65};
constexpr Rgb kView{0.10, 0.58, 0.25};
constexpr Rgb kFov{0.78, 0.15, 0.20};
constexpr Rgb kSpeed{0.10, 0.45, 0.55};
constexpr Rgb kNote{0.40, 0.40, 0.45};

// Intervals between view arrows, in seconds; the first that keeps to
// kMostViewArrows is used.
constexpr double kViewIntervals[] = {0.1, 0.25, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600};

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

// The FreeType face lives as long as Cairo's face needs it.
cairo_font_face_t* LoadFace(const char* path) {
    // One library serves both faces and is kept for the life of the process, because a face cannot
    // outlive its library. When starting fails the pointer stays null and the call throws.
    static FT_Library library = nullptr;
    if (library == nullptr && FT_Init_FreeType(&library) != 0) throw PlotError("cannot start FreeType");
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) != 0) {
        throw PlotError(std::string("cannot load the font ") + path + " (Debian package fonts-dejavu-core)");
    }
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    // Cairo tells user data apart by the address of the key, hence a static. Cairo can hold on to
    // a font face after its creator has released it, so the FreeType face is freed by Cairo's own
    // callback and not in ~Fonts, which could be too early.
    static const cairo_user_data_key_t kFaceKey{};
    cairo_font_face_set_user_data(cairoFace, &kFaceKey, face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
    return cairoFace;
}

// Owns one reference to each face and gives it up at the end. A copy would give up the same
// references twice; Canvas, which holds the Fonts, cannot be copied.
struct Fonts {
    cairo_font_face_t* regular = LoadFace(kFontFile);
    cairo_font_face_t* bold = LoadFace(kBoldFontFile);
    ~Fonts() {
        cairo_font_face_destroy(regular);
        cairo_font_face_destroy(bold);
    }
};

// ---------------------------------------------------------------------------
// Drawing helpers
// ---------------------------------------------------------------------------

struct Rect {
    // In pixels: x and y are the top left corner, and y grows down the page.
    double x, y, w, h;
};

// Owns the surface, its drawing context and the fonts. Cairo keeps colour, line width and the
// unfinished path between calls, so each helper sets the colour it needs, and none may be called
// while a path is being built through cr(): its stroke or fill would draw that path as well and
// then clear it.
class Canvas {
public:
    Canvas() : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPlotWidth, kPlotHeight)), cr_(cairo_create(surface_)) {
        cairo_font_options_t* options = cairo_font_options_create();
        // Grey anti-aliasing without hinting: the same pixels whatever the
        // machine's font settings.
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        // Without rounding of the metrics, text widths stay fractional, and Text can place its
        // anchor exactly.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr_, options);
        cairo_font_options_destroy(options);
        // A new RGB24 surface is black, so the page has to be painted white before anything else.
        Colour({1, 1, 1});
        cairo_paint(cr_);
    }
    ~Canvas() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // For curves of many points, built as a single path and stroked once; one Line per step would
    // not join the steps at their corners.
    cairo_t* cr() { return cr_; }
    void Colour(Rgb c) { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }

    // Text whose anchor is at (x, y): ax 0 left, 0.5 centred, 1 right; ay the
    // same from the top.
    void Text(const std::string& text, double x, double y, double size, Rgb colour, double ax = 0, double ay = 0,
              bool bold = false) {
        cairo_set_font_face(cr_, bold ? fonts_.bold : fonts_.regular);
        cairo_set_font_size(cr_, size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, text.c_str(), &extents);
        Colour(colour);
        // Cairo wants the baseline, not the top. The top of the letters is taken to be 0.8 of the
        // size above it: at size 12 with ay 0 the baseline lies 9.6 below y, and at size 11 with
        // ay 0.5 it lies 3.3 below, which centres a line of text on y. The width is the advance,
        // so spaces at the ends count.
        cairo_move_to(cr_, x - extents.x_advance * ax, y + size * (0.8 - ay));
        cairo_show_text(cr_, text.c_str());
    }

    void Line(double x0, double y0, double x1, double y1, Rgb colour, double width) {
        Colour(colour);
        cairo_set_line_width(cr_, width);
        cairo_move_to(cr_, x0, y0);
        cairo_line_to(cr_, x1, y1);
        cairo_stroke(cr_);
    }

    void Dot(double x, double y, double radius, Rgb colour) {
        Colour(colour);
        // cairo_arc begins with a line from the current point if there is one, and Text leaves one
        // behind. Filled, that line has no area and does not show; a stroked circle would need a
        // new sub-path first.
        cairo_arc(cr_, x, y, radius, 0, 2 * M_PI);
        cairo_fill(cr_);
    }

    void Square(double x, double y, double half, Rgb colour) {
        Colour(colour);
        cairo_set_line_width(cr_, 1.5);
        cairo_rectangle(cr_, x - half, y - half, 2 * half, 2 * half);
        cairo_stroke(cr_);
    }

    void Arrow(double x0, double y0, double x1, double y1, Rgb colour) {
        Line(x0, y0, x1, y1, colour, 1.5);
        const double length = std::hypot(x1 - x0, y1 - y0);
        // Too short for a head, as when a view direction points almost out of the page. This also
        // keeps a length of 0 out of the divisions below.
        if (length < 3) return;
        const double ux = (x1 - x0) / length, uy = (y1 - y0) / length;
        // 7 pixels long, or half the arrow if that is less: an arrow of 30 pixels gets 7, one of
        // 10 gets 5. The corners lie 0.45 of the head's length to either side of the shaft.
        const double head = std::min(7.0, length * 0.5);
        cairo_move_to(cr_, x1, y1);
        cairo_line_to(cr_, x1 - ux * head - uy * head * 0.45, y1 - uy * head + ux * head * 0.45);
        cairo_line_to(cr_, x1 - ux * head + uy * head * 0.45, y1 - uy * head - ux * head * 0.45);
        cairo_close_path(cr_);
        cairo_fill(cr_);
    }

    void Frame(const Rect& r) {
        Colour(kFrame);
        cairo_set_line_width(cr_, 1);
        // Half a pixel inwards, a line of width 1 covers whole pixels instead of two half-grey
        // rows, and it stays inside the rectangle.
        cairo_rectangle(cr_, r.x + 0.5, r.y + 0.5, r.w - 1, r.h - 1);
        cairo_stroke(cr_);
    }

    // Needs one Unclip for each call. The save covers the whole state, so a line width, join or
    // colour set after Clip is undone by Unclip together with the clip.
    void Clip(const Rect& r) {
        cairo_save(cr_);
        cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
        cairo_clip(cr_);
    }
    void Unclip() { cairo_restore(cr_); }

    std::string Png() {
        cairo_surface_flush(surface_);
        std::string bytes;
        // Cairo passes the encoded picture on in pieces, in order. It takes a plain function
        // pointer, so the lambda captures nothing and finds the string through the closure
        // argument.
        const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        };
        if (cairo_surface_write_to_png_stream(surface_, append, &bytes) != CAIRO_STATUS_SUCCESS) {
            throw PlotError("cannot encode the picture as PNG");
        }
        return bytes;
    }

private:
    // Must stay the first member: a font that fails to load then throws before there is a surface
    // or context to release. On the way out the fonts go last, after the context that uses them.
    Fonts fonts_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// ---------------------------------------------------------------------------
// Numbers on axes
// ---------------------------------------------------------------------------

// A step of 1, 2 or 5 times a power of ten that cuts `span` into about `parts`.
double NiceStep(double span, int parts) {
    // The span must be above 0, or the logarithm has no finite value; the callers see to that with
    // their lower limits. Example: 37 in 8 parts is 4.625 raw, magnitude 1, so the step is 5. And
    // 0.4 in 5 parts is 0.08 raw, 8 times 0.01, which rounds up to 10 times 0.01 = 0.1.
    const double raw = span / parts;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    const double nice = norm < 1.5 ? 1 : norm < 3.5 ? 2 : norm < 7.5 ? 5 : 10;
    return nice * magnitude;
}

std::string Label(double value, double step) {
    // Ticks can yield -0: with low -0.5 and step 1, ceil gives -0, which would be printed with its
    // sign. The limit is relative to the step, so that small ticks on a fine scale keep their
    // value.
    if (std::fabs(value) < step * 1e-6) value = 0;  // no "-0" and no "1e-17"
    char text[32];
    // Six significant digits hide the rounding of a multiple: 3 * 0.1 is a little over 0.3 and is
    // printed as 0.3.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Every multiple of `step` from `low` to `high`; none when there would be
// more than a grid can show (far from the origin a double no longer tells
// neighbouring ticks apart).
std::vector<double> Ticks(double low, double high, double step) {
    constexpr double kMostTicks = 100;
    // The tolerance keeps a tick that lies on the edge: 0.3 / 0.1 comes out just below 3, and a
    // bare floor would drop the tick at 0.3.
    const double first = std::ceil(low / step - 1e-9);
    const double last = std::floor(high / step + 1e-9);
    std::vector<double> ticks;
    // The negated comparison also catches NaN. The second test is for numbers so large that adding
    // 1 changes nothing, where the loop below would not advance.
    if (!(last - first < kMostTicks) || first + 1 == first) return ticks;
    for (double k = first; k <= last; ++k) ticks.push_back(k * step);
    return ticks;
}

// ---------------------------------------------------------------------------
// Path views
// ---------------------------------------------------------------------------

// The world coordinates a view shows: u across, v up the page.
struct Axes {
    int u, v;                 // 0 right, 1 forward, 2 up
    const char* uName;
    const char* vName;
};

double Coordinate(const Vector3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// A world rectangle drawn in a pixel rectangle with one scale for both axes.
struct ViewMap {
    // v grows up the page and pixels grow down it, hence the minus in Y. With the area {70, 124,
    // 510, 470}, the centre at (0, 0) and 10 pixels per unit, the point (5, 5) lands at X = 325 +
    // 50 = 375 and Y = 359 - 50 = 309.
    Rect area;
    double cu, cv;   // world point at the area's centre
    double scale;    // pixels per world unit

    double X(double u) const { return area.x + area.w / 2 + (u - cu) * scale; }
    double Y(double v) const { return area.y + area.h / 2 - (v - cv) * scale; }
};

// The infinities make the first point set both ends of each axis. Until a point is added, high -
// low is negative infinity, so the extents have a meaning only after Add. The running value comes
// first in min and max, so a NaN coordinate leaves it as it is.
struct Bounds {
    double low[3] = {INFINITY, INFINITY, INFINITY};
    double high[3] = {-INFINITY, -INFINITY, -INFINITY};

    void Add(const Vector3& p) {
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], Coordinate(p, a));
            high[a] = std::max(high[a], Coordinate(p, a));
        }
    }
    // The largest extent of the three, never below one unit, so that a path
    // that stands still or runs along one axis still gets a readable view.
    double Largest() const {
        double largest = 1;
        for (int a = 0; a < 3; ++a) largest = std::max(largest, high[a] - low[a]);
        return largest;
    }
};

// Only borrows the samples: the vector must outlive the marks and must not change meanwhile, as
// viewSamples points into it.
struct PathMarks {
    const std::vector<PlaybackSample>& samples;
    std::vector<Vector3> positionKeys;  // those playback reaches
    std::vector<Vector3> rotationKeys;  // where the camera is at each rotation key's time
    std::vector<const PlaybackSample*> viewSamples;
};

void DrawGrid(Canvas& c, const ViewMap& m, const Axes& axes, double step) {
    // The part of the world the area shows, found by undoing ViewMap. At 10 pixels per unit an
    // area 510 wide shows 25.5 units to either side of the centre; with a step of 5 the ticks run
    // from -25 to 25 around a centre at 0.
    const double uLow = m.cu - m.area.w / 2 / m.scale, uHigh = m.cu + m.area.w / 2 / m.scale;
    const double vLow = m.cv - m.area.h / 2 / m.scale, vHigh = m.cv + m.area.h / 2 / m.scale;
    for (const double u : Ticks(uLow, uHigh, step)) {
        c.Line(m.X(u), m.area.y, m.X(u), m.area.y + m.area.h, kGrid, 1);
        c.Text(Label(u, step), m.X(u), m.area.y + m.area.h + 4, 11, kInk, 0.5);
    }
    for (const double v : Ticks(vLow, vHigh, step)) {
        c.Line(m.area.x, m.Y(v), m.area.x + m.area.w, m.Y(v), kGrid, 1);
        c.Text(Label(v, step), m.area.x - 5, m.Y(v), 11, kInk, 1, 0.5);
    }
    c.Text(std::string(axes.uName) + " \u2192", m.area.x + m.area.w, m.area.y + m.area.h + 20, 12, kNote, 1);
    c.Text(std::string(axes.vName) + " \u2191", m.area.x + 6, m.area.y + 6, 12, kNote, 0);
}

void DrawPathView(Canvas& c, const ViewMap& m, const Axes& axes, double step, const PathMarks& marks,
                  const std::string& title) {
    // Title and grid come before the clip because their text lies outside the area. Later marks
    // cover earlier ones: arrows, path, rotation keys, position keys, and on top the start.
    c.Text(title, m.area.x, m.area.y - 22, 14, kInk, 0, 0, true);
    DrawGrid(c, m, axes, step);
    c.Clip(m.area);
    const auto x = [&](const Vector3& p) { return m.X(Coordinate(p, axes.u)); };
    const auto y = [&](const Vector3& p) { return m.Y(Coordinate(p, axes.v)); };

    for (const PlaybackSample* s : marks.viewSamples) {
        // Only the two components in the page are drawn, so the arrow shortens as the view turns
        // out of the page: looking 60 degrees up gives 15 of the 30 pixels from above. The length
        // is in pixels, whatever the scale of the view.
        const double du = Coordinate(s->forward, axes.u), dv = Coordinate(s->forward, axes.v);
        c.Arrow(x(s->position), y(s->position), x(s->position) + du * kViewArrowPixels,
                y(s->position) - dv * kViewArrowPixels, kView);
    }
    cairo_t* cr = c.cr();
    c.Colour(kPath);
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // All samples form one line. A cut therefore appears as a straight stroke between its two
    // places, unlike in the speed graph, which breaks there.
    for (size_t i = 0; i < marks.samples.size(); ++i) {
        const Vector3& p = marks.samples[i].position;
        if (i == 0) cairo_move_to(cr, x(p), y(p));
        else cairo_line_to(cr, x(p), y(p));
    }
    cairo_stroke(cr);
    // Each kind is judged by its own count, so dense rotation keys do not shrink a few position
    // keys.
    const bool denseRotation = marks.rotationKeys.size() > kMostFullMarkers;
    const bool densePosition = marks.positionKeys.size() > kMostFullMarkers;
    for (const Vector3& p : marks.rotationKeys) {
        c.Square(x(p), y(p), denseRotation ? kSmallSquareHalf : kSquareHalf, kRotationKey);
    }
    for (const Vector3& p : marks.positionKeys) c.Dot(x(p), y(p), densePosition ? kSmallDotRadius : kDotRadius, kPositionKey);

    // Needs at least one sample.
    const Vector3& start = marks.samples.front().position;
    const Vector3& end = marks.samples.back().position;
    c.Dot(x(start), y(start), 5, kInk);
    c.Text("start", x(start) + 8, y(start) + 4, 12, kInk);
    // Set above the point, while "start" is set below, so that the two words stay apart on a path
    // that ends where it began.
    c.Text("end", x(end) + 8, y(end) - 16, 12, kInk);
    c.Unclip();
    c.Frame(m.area);
}

// ---------------------------------------------------------------------------
// Field of view against time
// ---------------------------------------------------------------------------

void DrawFovView(Canvas& c, const Rect& area, const Track& track, float duration,
                 const std::vector<PlaybackSample>& samples) {
    c.Text("Field of view (degrees) against time", area.x, area.y - 22, 14, kInk, 0, 0, true);
    // At least one time unit: a track with its only key at time 0 lasts 0 s, and both NiceStep and
    // X would otherwise divide by or take the logarithm of 0.
    const double seconds = std::max(duration / kTimeUnitsPerSecond, 1.0 / kTimeUnitsPerSecond);
    double low = INFINITY, high = -INFINITY;
    for (const PlaybackSample& s : samples) {
        if (!s.fov) continue;
        low = std::min<double>(low, *s.fov);
        high = std::max<double>(high, *s.fov);
    }
    // Still infinity and negative infinity when no sample has a value, which makes this false. The
    // 70 set next is not shown: that case returns before anything is placed by degrees.
    const bool anyFov = low <= high;
    if (!anyFov) low = high = 70;
    // 12 percent at either end, but at least 2.5 degrees, so that a constant value gets a range
    // too: a steady 70 is shown from 67.5 to 72.5 with a tick at each degree. Values from 50 to 90
    // are shown from 45.2 to 94.8.
    const double pad = std::max((high - low) * 0.12, 2.5);
    low -= pad;
    high += pad;

    const auto X = [&](double s) { return area.x + s / seconds * area.w; };
    const auto Y = [&](double fov) { return area.y + area.h - (fov - low) / (high - low) * area.h; };
    const double timeStep = NiceStep(seconds, 10);
    for (const double s : Ticks(0, seconds, timeStep)) {
        c.Line(X(s), area.y, X(s), area.y + area.h, kGrid, 1);
        c.Text(Label(s, timeStep), X(s), area.y + area.h + 4, 11, kInk, 0.5);
    }
    c.Text("time (s) \u2192", area.x + area.w, area.y + area.h + 20, 12, kNote, 1);
    if (!anyFov) {
        c.Text("No field-of-view keys: playback leaves the field of view to the zoom.", area.x + area.w / 2,
               area.y + area.h / 2, 14, kNote, 0.5, 0.5);
        c.Frame(area);
        return;
    }
    const double fovStep = NiceStep(high - low, 5);
    for (const double f : Ticks(low, high, fovStep)) {
        c.Line(area.x, Y(f), area.x + area.w, Y(f), kGrid, 1);
        c.Text(Label(f, fovStep), area.x - 5, Y(f), 11, kInk, 1, 0.5);
    }

    c.Clip(area);
    cairo_t* cr = c.cr();
    c.Colour(kFov);
    cairo_set_line_width(cr, 2);
    // A sample without a value lifts the pen, and the next one with a value starts a new piece, so
    // that no line is drawn across a stretch left to the zoom.
    bool drawing = false;
    for (const PlaybackSample& s : samples) {
        const double sx = X(s.time / kTimeUnitsPerSecond);
        if (!s.fov) {
            drawing = false;
            continue;
        }
        if (drawing) cairo_line_to(cr, sx, Y(*s.fov));
        else cairo_move_to(cr, sx, Y(*s.fov));
        drawing = true;
    }
    cairo_stroke(cr);
    const double radius = track.fov.size() > kMostFullMarkers ? kSmallDotRadius : kDotRadius;
    for (const FovKey& k : track.fov) {
        // Keys past the last rotation key are left out, as playback has ended by then. A key
        // exactly at the end is drawn.
        if (k.time <= duration) c.Dot(X(k.time / kTimeUnitsPerSecond), Y(k.fov), radius, kPositionKey);
    }
    c.Unclip();
    // The last sample tells whether the keys ran out before the track did. The note is written
    // after Unclip, over the curve.
    if (!samples.back().fov) {
        c.Text("after its last key playback leaves the field of view to the zoom", area.x + area.w - 6,
               area.y + 6, 12, kNote, 1);
    }
    c.Frame(area);
}

// ---------------------------------------------------------------------------
// Speed against time
// ---------------------------------------------------------------------------

// How fast the camera moves through the world between neighbouring samples, in
// units per second, drawn at the middle of each step: easing shows as a ramp
// from 0, even timing as a flat line. A cut (two samples at one time) breaks
// the line.
void DrawSpeedView(Canvas& c, const Rect& area, float duration, const std::vector<PlaybackSample>& samples) {
    c.Text("Speed (units per second) against time", area.x, area.y - 22, 14, kInk, 0, 0, true);
    const double seconds = std::max(duration / kTimeUnitsPerSecond, 1.0 / kTimeUnitsPerSecond);
    struct Point {
        double seconds, speed;
        // False for the first point and for the first one after a skipped step; cairo_move_to then
        // starts a new piece.
        bool joined;  // to the point before
    };
    std::vector<Point> points;
    double high = 0;
    bool joined = false;
    for (size_t i = 1; i < samples.size(); ++i) {
        const PlaybackSample& a = samples[i - 1];
        const PlaybackSample& b = samples[i];
        // Widened to double before subtracting, since neighbouring samples differ little. Example:
        // samples at 30 and 30.6 are 0.02 s apart; a move of 0.1 units between them is a speed of
        // 5, drawn at 1.01 s.
        const double dt = (double(b.time) - a.time) / kTimeUnitsPerSecond;
        const double dx = double(b.position.x) - a.position.x, dy = double(b.position.y) - a.position.y,
                     dz = double(b.position.z) - a.position.z;
        const double speed = std::sqrt(dx * dx + dy * dy + dz * dz) / dt;
        // Steps of no duration divide by 0 above, and their infinity or NaN is dropped here.
        // Written as a negation so that a NaN dt is refused too.
        if (!(dt > 0) || !std::isfinite(speed)) {
            joined = false;
            continue;
        }
        points.push_back({(double(a.time) + b.time) / 2 / kTimeUnitsPerSecond, speed, joined});
        joined = true;
        high = std::max(high, speed);
    }

    const auto X = [&](double s) { return area.x + s / seconds * area.w; };
    // Room above the peak: a highest speed of 10 puts the top at 11.2, with ticks at every 2. The
    // 1 only keeps the division in Y defined.
    const double top = high > 0 ? high * 1.12 : 1;
    const auto Y = [&](double v) { return area.y + area.h - v / top * area.h; };
    const double timeStep = NiceStep(seconds, 10);
    for (const double s : Ticks(0, seconds, timeStep)) {
        c.Line(X(s), area.y, X(s), area.y + area.h, kGrid, 1);
        c.Text(Label(s, timeStep), X(s), area.y + area.h + 4, 11, kInk, 0.5);
    }
    c.Text("time (s) \u2192", area.x + area.w, area.y + area.h + 20, 12, kNote, 1);
    if (!(high > 0)) {
        c.Text("The camera does not move.", area.x + area.w / 2, area.y + area.h / 2, 14, kNote, 0.5, 0.5);
        c.Frame(area);
        return;
    }
    const double speedStep = NiceStep(top, 4);
    for (const double v : Ticks(0, top, speedStep)) {
        c.Line(area.x, Y(v), area.x + area.w, Y(v), kGrid, 1);
        c.Text(Label(v, speedStep), area.x - 5, Y(v), 11, kInk, 1, 0.5);
    }
    c.Clip(area);
    cairo_t* cr = c.cr();
    c.Colour(kSpeed);
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const Point& p : points) {
        // A point with no joined neighbour, such as a single step between two cuts, leaves nothing
        // for the stroke to draw.
        if (p.joined) cairo_line_to(cr, X(p.seconds), Y(p.speed));
        else cairo_move_to(cr, X(p.seconds), Y(p.speed));
    }
    cairo_stroke(cr);
    c.Unclip();
    c.Frame(area);
}

// ---------------------------------------------------------------------------
// Title and legend
// ---------------------------------------------------------------------------

std::string SecondsText(double seconds) {
    char text[32];
    // Rounded to milliseconds: 100 time units are written as 3.333 s.
    std::snprintf(text, sizeof text, "%g s", std::round(seconds * 1000) / 1000);
    return text;
}

template <class Key>
size_t KeysAfter(const std::vector<Key>& keys, float duration) {
    // Strictly later, the counterpart of the `<= duration` tests that choose the keys to draw: a
    // key at the very end counts as played.
    return std::count_if(keys.begin(), keys.end(), [&](const Key& k) { return k.time > duration; });
}

// The steps in x are set by hand to the width of each caption, so a longer caption needs a larger
// step after it. The symbols sit 7 below y, about the middle of text of size 12.
void DrawLegend(Canvas& c, double x, double y, double viewInterval) {
    c.Line(x, y + 7, x + 22, y + 7, kPath, 2);
    c.Text("path", x + 28, y, 12, kInk);
    x += 80;
    c.Dot(x + 6, y + 7, kDotRadius, kPositionKey);
    c.Text("position / field-of-view key", x + 16, y, 12, kInk);
    x += 200;
    c.Square(x + 6, y + 7, kSquareHalf, kRotationKey);
    c.Text("rotation key", x + 16, y, 12, kInk);
    x += 110;
    c.Arrow(x, y + 7, x + 22, y + 7, kView);
    c.Text("view direction every " + SecondsText(viewInterval), x + 28, y, 12, kInk);
    c.Text("(keys drawn small where there are more than " + std::to_string(kMostFullMarkers) + " of a kind)",
           kPlotWidth - 24, y, 12, kNote, 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// The picture
// ---------------------------------------------------------------------------

std::string PlotTrackPng(const Track& track, size_t index, const std::string& fileName) {
    if (track.rotation.empty()) throw PlotError(DescribeTrack(index, track.name) + " has no rotation keys: playback does not play it");
    // Rotation keys alone decide how long the track plays; position and field-of-view keys after
    // this time are counted but not drawn.
    const float duration = track.rotation.back().time;
    if (!std::isfinite(duration) || duration < 0) {
        throw PlotError(DescribeTrack(index, track.name) + " has no duration: its last rotation key's time is " +
                        FormatFloat(duration));
    }
    const double seconds = duration / kTimeUnitsPerSecond;

    // Longer than the list foresees: the track cut into equal parts.
    double viewInterval = seconds / kMostViewArrows;
    // The shortest interval that cuts the track into at most 24 is taken. For 10 s, 0.1 gives 100
    // and 0.25 gives 40, so 0.5 with its 20 is used. A track of 0 s takes 0.1, which keeps the
    // division below defined. The longest interval suffices up to 14400 s.
    for (const double interval : kViewIntervals) {
        if (seconds / interval <= kMostViewArrows) {
            viewInterval = interval;
            break;
        }
    }
    std::vector<float> viewTimes;
    // The tolerance keeps the last arrow when the division comes out just under a whole number.
    // The loop counts both ends: 20 intervals make 21 arrows.
    const int arrows = static_cast<int>(std::floor(seconds / viewInterval + 1e-9));
    for (int i = 0; i <= arrows; ++i) viewTimes.push_back(static_cast<float>(i * viewInterval * kTimeUnitsPerSecond));

    const std::vector<PlaybackSample> samples = SamplePlayback(track, kPathSteps, viewTimes);
    // The sample nearest to a time (each key time and view time is sampled).
    const auto at = [&](float time) {
        // Looks through all samples for each call. Of equally near samples the first one wins,
        // which at a cut is the place before the jump. The pointer is into `samples`.
        return &*std::min_element(samples.begin(), samples.end(), [&](const PlaybackSample& a, const PlaybackSample& b) {
            return std::fabs(a.time - time) < std::fabs(b.time - time);
        });
    };
    PathMarks marks{samples, {}, {}, {}};
    for (const PositionKey& k : track.position) {
        if (k.time <= duration) marks.positionKeys.push_back({k.x, k.y, k.z});
    }
    // Rotation keys have no place of their own, so they are put where the camera is at their time;
    // position keys above bring their own coordinates.
    for (const RotationKey& k : track.rotation) marks.rotationKeys.push_back(at(k.time)->position);
    for (const float time : viewTimes) marks.viewSamples.push_back(at(time));

    Bounds bounds;
    for (const PlaybackSample& s : samples) bounds.Add(s.position);
    // Added besides the samples so that each drawn key falls inside the view, wherever the path
    // runs between them.
    for (const Vector3& p : marks.positionKeys) bounds.Add(p);
    // One margin for all three axes, taken from the largest extent. Since Largest is at least 1,
    // an axis without movement still spans 0.16 units, and the scale below has no division by 0.
    const double margin = bounds.Largest() * kMarginFraction;

    Canvas c;
    c.Text(Quoted(track.name) + " \u2014 " + SecondsText(seconds) + " (" + FormatFloat(duration) + " in 1/30 s)", 24, 16,
           22, kInk, 0, 0, true);
    std::string counts = fileName + ", track " + std::to_string(index) + ": " + std::to_string(track.rotation.size()) +
                         " rotation, " + std::to_string(track.position.size()) + " position, " +
                         std::to_string(track.fov.size()) + " field-of-view keys";
    const size_t unplayed = KeysAfter(track.position, duration) + KeysAfter(track.fov, duration);
    if (unplayed > 0) counts += "; " + std::to_string(unplayed) + " after the end, never played";
    c.Text(counts + ". Offsets from the free camera where playback starts.", 24, 46, 13, kNote);
    DrawLegend(c, 24, 70, viewInterval);

    // Both path views at one scale, so that their sizes compare.
    const Rect above{70, 124, 510, 470};
    const Rect side{670, 124, 510, 470};
    const Axes aboveAxes{0, 1, "right", "forward"};
    const Axes sideAxes{1, 2, "forward", "up"};
    const auto span = [&](int axis) { return bounds.high[axis] - bounds.low[axis] + 2 * margin; };
    const auto centre = [&](int axis) { return (bounds.high[axis] + bounds.low[axis]) / 2; };
    // The tightest of the four fits decides. A path 100 wide, 40 forward and flat has a margin of
    // 8 and spans of 116, 56 and 16; the fits are about 4.4, 8.4, 9.1 and 29.4, so both views use
    // 4.4 pixels per unit. The grid then shows 116 units across, and NiceStep in 8 parts gives a
    // step of 10.
    const double scale = std::min({above.w / span(0), above.h / span(1), side.w / span(1), side.h / span(2)});
    const double gridStep = NiceStep(std::max(above.w, above.h) / scale, 8);
    DrawPathView(c, {above, centre(0), centre(1), scale}, aboveAxes, gridStep, marks,
                 "From above (forward is up the page)");
    DrawPathView(c, {side, centre(1), centre(2), scale}, sideAxes, gridStep, marks,
                 "From the right side (forward is to the right)");

    // Both graphs share the same left edge, width and time scale, so that a moment in one lies
    // straight above the same moment in the other.
    DrawFovView(c, {70, 660, 1110, 170}, track, duration, samples);
    DrawSpeedView(c, {70, 895, 1110, 170}, duration, samples);
    return c.Png();
}

}  // namespace pxr

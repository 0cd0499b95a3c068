#include "path/path_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/draw_queue.h"
#include "common/host_table.h"

namespace {

using projection::ScreenPosition;
using projection::View;
using projection::ViewPoint;

// RenderWare's triangle list: a quad is two triangles, six vertices.
constexpr uint8_t kTriangleList = 3;
constexpr int kFanQuadVertices = 4;
constexpr int kListQuadVertices = 6;
constexpr int kQuadsPerList = kDrawCommandVertices / kListQuadVertices;  // 16
// The states of every quad of ours but the primitive: untextured or textured,
// alpha blended. The vertex count is written as quads are added.
constexpr DrawStates kListStates{kQuadStates.textureFilter, kTriangleList, 0, kQuadStates.vertexAlpha,
                                 kQuadStates.srcBlend, kQuadStates.destBlend};
constexpr float kVertexRhw = 3.33f;

// Sizes in pixels on a screen 720 pixels high, grown with a higher screen.
constexpr double kReferenceHeight = 720;
constexpr double kCurveWidth = 3;
constexpr double kDirectionWidth = 2;
constexpr double kDirectionLength = 26;  // as it shows seen from the side
constexpr double kMarkerRadius = 5.5;    // centre to corner of the diamond
constexpr double kSelectedRadius = 8;
constexpr double kOutlineWidth = 2;
constexpr double kNumberSize = 14;      // the glyph cells' height
constexpr double kNumberLeft = 9;       // the text's left edge from the node
constexpr double kNumberRise = 12;      // its middle above the node
constexpr double kLabelPadding = 2;     // of the dark box behind a number
constexpr double kLabelHeight = 0.8;    // of the box, in glyph cells: the digits' ink and a little
// A node is marked while its marker and number can show: within this
// distance of the screen.
constexpr double kMarkMargin = 48;

// Lines are cut this far beyond the screen's sides, as shares of its half
// size: their ends never show, and no coordinate grows huge near the camera.
constexpr double kClipMargin = 1.2;
// Points merged into a straight piece of the curve lie within this distance
// of it, pixels.
constexpr double kMergeTolerance = 0.5;

// Colours as a vertex stores them, 0xAARRGGBB.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
constexpr uint32_t kCurveColour = Argb(255, 255, 196, 40);
constexpr uint32_t kDirectionColour = Argb(255, 90, 210, 255);
constexpr uint32_t kOutlineColour = Argb(220, 20, 20, 20);
constexpr uint32_t kMarkerColour = Argb(255, 255, 255, 255);
constexpr uint32_t kSelectedColour = Argb(255, 255, 70, 70);
constexpr uint32_t kLabelColour = Argb(150, 0, 0, 0);
constexpr uint32_t kNumberColour = Argb(255, 255, 255, 255);
constexpr uint32_t kSelectedNumberColour = Argb(255, 255, 230, 90);

// The font's glyph grid: characters from 0x20, 16 cells a row, each 1/16 of
// the texture wide and 5/64 high; a cell is 0.8 of the text's height wide,
// and a width of 32 in the font's table advances one cell.
constexpr unsigned char kFirstGlyph = 0x20;
constexpr int kGridColumns = 16;
constexpr float kCellU = 0.0625f;
constexpr float kCellV = 0.078125f;
constexpr double kCellWidthPerSize = 0.8;
constexpr double kWidthUnitsPerCell = 32;

// Numbers shown on every step-th node when not all fit: the first step that fits.
constexpr int kNumberSteps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};

struct Corner {
    double x, y;
    float u = 0, v = 0;
};

// Appends quads to the queue, packed into as few commands as a texture allows,
// up to a number of commands. Starts a run of the queue (nothing else may
// queue while it lives) and ends it when destroyed.
class QuadWriter {
public:
    QuadWriter(DrawQueueRoot& root, int keepFree, bool quadPerCommand)
        : run_(StartRun(root)),
          first_(run_.count),
          limit_(kDrawQueueCapacity - (keepFree > 0 ? keepFree : 0)),
          fans_(quadPerCommand),
          perCommand_(quadPerCommand ? 1 : kQuadsPerList),
          quadVertices_(quadPerCommand ? kFanQuadVertices : kListQuadVertices),
          quadsInOpen_(perCommand_) {}
    ~QuadWriter() { EndRun(run_); }
    QuadWriter(const QuadWriter&) = delete;
    QuadWriter& operator=(const QuadWriter&) = delete;

    // Quads from here on are drawn with this texture (null: flat colour).
    void UseTexture(HostAddr texture) {
        if (texture == texture_) return;
        texture_ = texture;
        quadsInOpen_ = perCommand_;  // the next quad starts a command
    }
    int CommandsFree() const { return limit_ > run_.count ? limit_ - run_.count : 0; }
    // Quads that still fit in the command being filled.
    int OpenRoom() const { return perCommand_ - quadsInOpen_; }
    int QuadsLeft() const { return OpenRoom() + CommandsFree() * perCommand_; }
    // Commands that many more quads of a new texture take.
    int CommandsFor(int quads) const { return (quads + perCommand_ - 1) / perCommand_; }
    int Commands() const { return run_.count - first_; }

    // Queues a quad whose corners go clockwise on the screen from any of
    // them, as every quad of ours (each shape here is made so); false when
    // no room is left.
    bool Add(const Corner (&c)[4], uint32_t colour) {
        if (quadsInOpen_ == perCommand_) {  // or none open
            if (CommandsFree() == 0) return false;
            DrawCommand* command = run_.next;
            if (AddCommandInRun(run_, fans_ ? kQuadStates : kListStates, texture_) == nullptr) return false;
            open_ = command;
            quadsInOpen_ = 0;
        }
        // Each vertex written once, straight into the command.
        const float x0 = static_cast<float>(c[0].x), y0 = static_cast<float>(c[0].y);
        const float x2 = static_cast<float>(c[2].x), y2 = static_cast<float>(c[2].y);
        DrawVertex* v = open_->vertices + quadsInOpen_ * quadVertices_;
        Write(v[0], x0, y0, c[0], colour);
        Write(v[1], static_cast<float>(c[1].x), static_cast<float>(c[1].y), c[1], colour);
        Write(v[2], x2, y2, c[2], colour);
        if (fans_) {
            Write(v[3], static_cast<float>(c[3].x), static_cast<float>(c[3].y), c[3], colour);
        } else {
            Write(v[3], x0, y0, c[0], colour);
            Write(v[4], x2, y2, c[2], colour);
            Write(v[5], static_cast<float>(c[3].x), static_cast<float>(c[3].y), c[3], colour);
        }
        ++quadsInOpen_;
        open_->vertexCount = static_cast<uint8_t>(quadsInOpen_ * quadVertices_);
        return true;
    }

private:
    static void Write(DrawVertex& out, float x, float y, const Corner& c, uint32_t colour) {
        out.x = x;
        out.y = y;
        out.z = 0;
        out.rhw = kVertexRhw;
        std::memcpy(&out.b, &colour, sizeof colour);  // b, g, r, a
        out.u = c.u;
        out.v = c.v;
    }

    CommandRun run_;
    const int first_;
    const int limit_;
    const bool fans_;
    const int perCommand_;
    const int quadVertices_;
    HostAddr texture_{};
    DrawCommand* open_ = nullptr;
    int quadsInOpen_;  // perCommand_ while no command is open
};

// A line from a to b, halfWidth either side, reaching `cap` beyond each end.
bool AddLine(QuadWriter& out, ScreenPosition a, ScreenPosition b, double halfWidth, double cap, uint32_t colour) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    double ux = 1, uy = 0;  // a point draws as a square
    if (length > 0) {
        ux = dx / length;
        uy = dy / length;
    }
    const double sx = uy * halfWidth, sy = -ux * halfWidth;  // sideways: the corners go clockwise
    const double ex = ux * cap, ey = uy * cap;               // along
    const Corner c[4] = {{a.x - ex + sx, a.y - ey + sy},
                         {b.x + ex + sx, b.y + ey + sy},
                         {b.x + ex - sx, b.y + ey - sy},
                         {a.x - ex - sx, a.y - ey - sy}};
    return out.Add(c, colour);
}

// A square turned on its corner, centred on p.
bool AddDiamond(QuadWriter& out, ScreenPosition p, double radius, uint32_t colour) {
    const Corner c[4] = {{p.x, p.y - radius}, {p.x + radius, p.y}, {p.x, p.y + radius}, {p.x - radius, p.y}};
    return out.Add(c, colour);
}

bool AddBox(QuadWriter& out, double left, double top, double right, double bottom, uint32_t colour) {
    const Corner c[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    return out.Add(c, colour);
}

// Draws a polyline given point by point, leaving out the points that lie
// within kMergeTolerance of the straight piece drawn past them. From the
// last point drawn (the anchor), each further point at distance d narrows
// the directions a piece may take to those passing within the tolerance of
// it, an angle of asin(tolerance / d) either side; the piece goes to the last
// point that lay within the directions of all before it, and no nearer to the
// anchor than they. Each piece is one quad with square ends, which fill the
// joints.
class CurvePen {
public:
    CurvePen(QuadWriter& out, double halfWidth) : out_(out), halfWidth_(halfWidth) {}

    // Begins a new line at p; the one drawn so far ends.
    void Start(ScreenPosition p) {
        End();
        anchor_ = last_ = p;
        open_ = true;
        reach2_ = 0;
        narrowed_ = false;
    }
    void To(ScreenPosition p) {
        constexpr double kTolerance2 = kMergeTolerance * kMergeTolerance;
        double ex = p.x - anchor_.x, ey = p.y - anchor_.y;
        double distance2 = ex * ex + ey * ey;
        if (distance2 <= kTolerance2) return;  // lies on whatever piece leaves the anchor
        if (narrowed_ && !(distance2 >= reach2_ && Within(ex, ey))) {
            Piece();
            anchor_ = last_;
            narrowed_ = false;
            ex = p.x - anchor_.x;
            ey = p.y - anchor_.y;
            distance2 = ex * ex + ey * ey;
            if (distance2 <= kTolerance2) return;
        }
        last_ = p;
        reach2_ = distance2;
        // The directions within the tolerance of p: its own turned either way
        // by the angle whose sine is tolerance / distance. Only their sense
        // matters, so they are left at the length of (ex, ey) times the distance.
        const double along = std::sqrt(distance2 - kTolerance2);
        const double lowX = ex * along + ey * kMergeTolerance, lowY = ey * along - ex * kMergeTolerance;
        const double highX = ex * along - ey * kMergeTolerance, highY = ey * along + ex * kMergeTolerance;
        if (!narrowed_ || Cross(lowX_, lowY_, lowX, lowY) > 0) {
            lowX_ = lowX;
            lowY_ = lowY;
        }
        if (!narrowed_ || Cross(highX, highY, highX_, highY_) > 0) {
            highX_ = highX;
            highY_ = highY;
        }
        narrowed_ = true;
    }
    void End() {
        if (open_) Piece();
        open_ = false;
    }
    bool Full() const { return full_; }
    int Quads() const { return quads_; }

private:
    static double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }
    // The direction lies between the low and high ones (less than a half turn
    // apart, or crossed once narrowed to nothing: the dot product keeps out
    // the opposite directions that then pass both tests).
    bool Within(double x, double y) const {
        return Cross(lowX_, lowY_, x, y) >= 0 && Cross(x, y, highX_, highY_) >= 0 && x * lowX_ + y * lowY_ > 0;
    }

    void Piece() {
        if (full_) return;
        if (AddLine(out_, anchor_, last_, halfWidth_, halfWidth_, kCurveColour))
            ++quads_;
        else
            full_ = true;
    }

    QuadWriter& out_;
    const double halfWidth_;
    ScreenPosition anchor_{}, last_{};
    double reach2_ = 0;  // the square of the last point's distance from the anchor
    double lowX_ = 0, lowY_ = 0, highX_ = 0, highY_ = 0;
    bool open_ = false, narrowed_ = false, full_ = false;
    int quads_ = 0;
};

int DrawCurve(QuadWriter& out, const View& view, const Vector3* curve, size_t count, double scale) {
    if (curve == nullptr || count < 2) return 0;
    CurvePen pen(out, kCurveWidth * scale / 2);
    const projection::ViewSides sides = projection::SidesOf(view, kClipMargin);
    ViewPoint previous = projection::ToView(view, curve[0]);
    unsigned previousOutside = projection::OutsideOf(sides, previous);
    bool drawing = false;  // the pen's line ends at `previous`, which is in view
    for (size_t i = 1; i < count && !pen.Full(); ++i) {
        const ViewPoint next = projection::ToView(view, curve[i]);
        const unsigned nextOutside = projection::OutsideOf(sides, next);
        ViewPoint a = previous, b = next;
        // Most of a curve is wholly in view, with nothing to cut; both ends
        // beyond one plane, none of it shows.
        if ((previousOutside | nextOutside) == 0 ||
            ((previousOutside & nextOutside) == 0 && projection::ClipSegment(view, kClipMargin, a, b))) {
            if (!drawing) pen.Start(projection::ToScreen(view, a));
            pen.To(projection::ToScreen(view, b));
            drawing = nextOutside == 0;
        } else {
            drawing = false;
        }
        previous = next;
        previousOutside = nextOutside;
    }
    pen.End();
    return pen.Quads();
}

// A node that shows on the screen.
struct Mark {
    ScreenPosition at;
    ViewPoint view;
    int index;
    bool drawn;
    char digits[4];  // its number, once it is to be drawn
    int digitCount;
};

// The marks of the frame: a fixed store, nothing allocated per frame. Nodes
// beyond the most a path holds are not drawn.
Mark gMarks[pxr::kMostPathNodes];

// The viewing direction of a rotation: the camera looks along +Y unturned
// (rotation.h). False for a rotation that is no rotation at all.
bool ViewDirection(const HostQuat& q, double (&out)[3]) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double norm = x * x + y * y + z * z + w * w;
    if (!(norm > 0) || !std::isfinite(norm)) return false;
    const double s = 2 / norm;
    out[0] = s * (x * y - w * z);
    out[1] = 1 - s * (x * x + z * z);
    out[2] = s * (y * z + w * x);
    return true;
}

// The short line from a node along its view, about kDirectionLength long on
// the screen whatever the node's distance (shorter as it points toward or
// away from the camera).
void DrawDirection(QuadWriter& out, const View& view, const projection::ViewSides& sides, const pxr::PathNode& node,
                   const Mark& mark, double scale) {
    double d[3];
    if (!ViewDirection(node.rotation, d)) return;
    const double length = mark.view.depth * kDirectionLength * scale / view.focal;
    const Vector3 end = {static_cast<float>(node.position.x + d[0] * length),
                         static_cast<float>(node.position.y + d[1] * length),
                         static_cast<float>(node.position.z + d[2] * length)};
    ViewPoint a = mark.view, b = projection::ToView(view, end);
    const double halfWidth = kDirectionWidth * scale / 2;
    // Nearly always wholly in view, from the marker on.
    if ((projection::OutsideOf(sides, a) | projection::OutsideOf(sides, b)) == 0)
        AddLine(out, mark.at, projection::ToScreen(view, b), halfWidth, 0, kDirectionColour);
    else if (projection::ClipSegment(view, kClipMargin, a, b))
        AddLine(out, projection::ToScreen(view, a), projection::ToScreen(view, b), halfWidth, 0, kDirectionColour);
}

// Upper bound of the quads of one marked node: its direction, outline and fill.
constexpr int kQuadsPerMark = 3;

// Chooses the nodes to mark within the quads left: all of them, or else the
// selected one and the first others that fit. Returns how many.
int ChooseMarks(int markCount, int selectedMark, int quadsLeft) {
    int budget = quadsLeft / kQuadsPerMark;
    if (selectedMark >= 0 && budget > 0) {
        gMarks[selectedMark].drawn = true;
        --budget;
    }
    int chosen = selectedMark >= 0 && gMarks[selectedMark].drawn ? 1 : 0;
    for (int m = 0; m < markCount; ++m) {
        if (m == selectedMark) continue;
        gMarks[m].drawn = budget > 0;
        if (budget > 0) {
            --budget;
            ++chosen;
        }
    }
    return chosen;
}

// The digits of a node's number, 1 to 1000 (kMostPathNodes).
int DigitCount(int number) { return number < 10 ? 1 : number < 100 ? 2 : number < 1000 ? 3 : 4; }

bool Numbered(const Mark& mark, int step, int selectedIndex) {
    const int number = mark.index + 1;
    return mark.drawn && (number % step == 0 || number == 1 || mark.index == selectedIndex);
}

// The numbers of the marked nodes: a dark box each in the flat quads, then
// the digits in the font's texture. Every step-th node's, the first step
// from kNumberSteps whose numbers fit (the first node's and the selected
// one's always with them); none when not even every thousandth fits.
void DrawNumbers(QuadWriter& out, const GUIFont& font, int markCount, int selectedIndex, double scale,
                 PathDrawn& drawn) {
    int step = 0;
    for (int candidate : kNumberSteps) {
        int boxes = 0, glyphs = 0;
        for (int m = 0; m < markCount; ++m)
            if (Numbered(gMarks[m], candidate, selectedIndex)) {
                ++boxes;
                glyphs += DigitCount(gMarks[m].index + 1);
            }
        const int boxCommands = out.CommandsFor(boxes > out.OpenRoom() ? boxes - out.OpenRoom() : 0);
        if (boxCommands + out.CommandsFor(glyphs) <= out.CommandsFree()) {
            step = candidate;
            break;
        }
    }
    if (step == 0) return;
    drawn.numberStep = step;

    const double size = kNumberSize * scale;
    const double cellWidth = kCellWidthPerSize * size;
    const double advanceScale = cellWidth / kWidthUnitsPerCell;
    const double pad = kLabelPadding * scale, half = kLabelHeight * size / 2;
    // The boxes, under every digit.
    for (int m = 0; m < markCount; ++m) {
        Mark& mark = gMarks[m];
        if (!Numbered(mark, step, selectedIndex)) continue;
        mark.digitCount = DigitCount(mark.index + 1);
        int width = 0;  // width units
        for (int i = mark.digitCount - 1, rest = mark.index + 1; i >= 0; --i, rest /= 10) {
            mark.digits[i] = static_cast<char>('0' + rest % 10);
            width += font.metrics.widths[mark.digits[i] - kFirstGlyph];
        }
        const double left = mark.at.x + kNumberLeft * scale, middle = mark.at.y - kNumberRise * scale;
        AddBox(out, left - pad, middle - half, left + width * advanceScale + pad, middle + half, kLabelColour);
    }
    out.UseTexture(HostAddr::Of(font.texture));
    for (int m = 0; m < markCount; ++m) {
        const Mark& mark = gMarks[m];
        if (!Numbered(mark, step, selectedIndex)) continue;
        const uint32_t colour = mark.index == selectedIndex ? kSelectedNumberColour : kNumberColour;
        double left = mark.at.x + kNumberLeft * scale;
        const double top = mark.at.y - kNumberRise * scale - size / 2, bottom = top + size;
        for (int i = 0; i < mark.digitCount; ++i) {
            const int cell = mark.digits[i] - kFirstGlyph;
            const float u = static_cast<float>(cell % kGridColumns) * kCellU;
            const float v = static_cast<float>(cell / kGridColumns) * kCellV;
            const Corner c[4] = {{left, top, u, v},
                                 {left + cellWidth, top, u + kCellU, v},
                                 {left + cellWidth, bottom, u + kCellU, v + kCellV},
                                 {left, bottom, u, v + kCellV}};
            out.Add(c, colour);
            left += font.metrics.widths[cell] * advanceScale;
        }
        ++drawn.numbers;
    }
}

}  // namespace

PathDrawn DrawPathInView(const PathDrawing& drawing, const View& view) {
    PathDrawn drawn;
    if (!(view.focal > 0) || view.width <= 0 || view.height <= 0) return drawn;
    // Smaller screens keep the sizes of 720 lines: a marker stays a marker.
    const double scale = std::max(1.0, view.height / kReferenceHeight);
    QuadWriter out(*Host().DrawQueue, drawing.keepFree, drawing.quadPerCommand);

    // The curve first: under the markers, and the last thing given up.
    drawn.curveQuads = DrawCurve(out, view, drawing.curve, drawing.curveCount, scale);

    // The nodes that show.
    const double margin = kMarkMargin * scale;
    int markCount = 0, selectedMark = -1;
    const size_t nodeCount = drawing.nodes == nullptr ? 0 : std::min(drawing.nodeCount, pxr::kMostPathNodes);
    for (size_t i = 0; i < nodeCount; ++i) {
        const ViewPoint v = projection::ToView(view, drawing.nodes[i].position);
        if (!(v.depth >= projection::kNearPlane)) continue;
        const ScreenPosition at = projection::ToScreen(view, v);
        if (!(at.x >= -margin && at.x <= view.width + margin && at.y >= -margin && at.y <= view.height + margin))
            continue;
        if (static_cast<int>(i) == drawing.selected) selectedMark = markCount;
        gMarks[markCount++] = Mark{at, v, static_cast<int>(i), false, {}, 0};
    }
    drawn.markers = ChooseMarks(markCount, selectedMark, out.QuadsLeft());

    // Direction lines under the markers, the selected marker over the others.
    const double outline = kOutlineWidth * scale;
    const projection::ViewSides sides = projection::SidesOf(view, kClipMargin);
    for (int m = 0; m < markCount; ++m)
        if (gMarks[m].drawn) DrawDirection(out, view, sides, drawing.nodes[gMarks[m].index], gMarks[m], scale);
    for (int m = 0; m < markCount; ++m) {
        if (!gMarks[m].drawn || m == selectedMark) continue;
        AddDiamond(out, gMarks[m].at, kMarkerRadius * scale + outline, kOutlineColour);
        AddDiamond(out, gMarks[m].at, kMarkerRadius * scale, kMarkerColour);
    }
    if (selectedMark >= 0 && gMarks[selectedMark].drawn) {
        AddDiamond(out, gMarks[selectedMark].at, kSelectedRadius * scale + outline, kOutlineColour);
        AddDiamond(out, gMarks[selectedMark].at, kSelectedRadius * scale, kSelectedColour);
    }

    if (drawing.font != nullptr && drawing.font->texture != nullptr)
        DrawNumbers(out, *drawing.font, markCount, drawing.selected, scale, drawn);
    drawn.commands = out.Commands();
    return drawn;
}

PathDrawn DrawPathInWorld(const PathDrawing& drawing) {
    return DrawPathInView(drawing, projection::HostView(Host()));
}

#include "path/path_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <emmintrin.h>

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
// Points left out of a straight piece of the curve lie within this distance
// of it, pixels.
constexpr double kStrayTolerance = 0.5;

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

// The view's projection with what it shares among points worked out once a
// frame: the same arithmetic as projection::ToView and ToScreen, inline.
struct Eye {
    explicit Eye(const View& view)
        : position(view.position),
          right{view.right.x, view.right.y, view.right.z},
          up{view.up.x, view.up.y, view.up.z},
          forward{view.forward.x, view.forward.y, view.forward.z},
          focal(view.focal),
          centreX(view.width / 2.0),
          centreY(view.height / 2.0),
          sides(projection::SidesOf(view, kClipMargin)) {}

    ViewPoint ToView(const Vector3& world) const {
        const float dx = world.x - position.x, dy = world.y - position.y, dz = world.z - position.z;
        return {dx * right[0] + dy * right[1] + dz * right[2], dx * up[0] + dy * up[1] + dz * up[2],
                dx * forward[0] + dy * forward[1] + dz * forward[2]};
    }
    ScreenPosition ToScreen(const ViewPoint& p) const {
        return {centreX + focal * p.x / p.depth, centreY - focal * p.y / p.depth};
    }

    Vector3 position;
    double right[3], up[3], forward[3];
    double focal, centreX, centreY;
    projection::ViewSides sides;  // where lines are cut
};

// A point as the view sees it: how far it lies inside each of the five planes
// (near, right, left, top, bottom; negative: outside), as
// projection::OutsideOf measures them.
struct Seen {
    ViewPoint at;
    double in[5];
    unsigned outside;  // a bit for each plane it is outside of, as projection::OutsideOf
};
Seen See(const Eye& eye, const Vector3& world) {
    const ViewPoint p = eye.ToView(world);
    const double sx = eye.sides.x * p.depth, sy = eye.sides.y * p.depth;
    Seen seen{p, {p.depth - projection::kNearPlane, sx - p.x, sx + p.x, sy - p.y, sy + p.y}, 0};
    for (int k = 0; k < 5; ++k) seen.outside |= unsigned{!(seen.in[k] >= 0)} << k;
    return seen;
}

struct Corner {
    double x, y;
    float u = 0, v = 0;
};
// Read as a pair of doubles and a pair of floats.
static_assert(offsetof(Corner, y) == 8 && offsetof(Corner, u) == 16 && offsetof(Corner, v) == 20);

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
        // Each vertex written once, straight into the command, as two
        // 16-byte stores: x y z rhw, then colour u v and 4 bytes over into
        // the next vertex's x, which its own first store writes after. The
        // quad's last vertex writes its 12 bytes alone.
        DrawVertex* v = open_->vertices + quadsInOpen_ * quadVertices_;
        const __m128 zRhw = _mm_setr_ps(0, kVertexRhw, 0, 0);
        const __m128 colourLane = _mm_castsi128_ps(_mm_cvtsi32_si128(static_cast<int>(colour)));
        const auto position = [zRhw](const Corner& corner) {
            return _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(&corner.x)), zRhw);
        };
        const auto rest = [colourLane](const Corner& corner) {
            const __m128 uv = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(&corner.u)));
            return _mm_or_ps(colourLane, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(uv), 4)));
        };
        const auto put = [](DrawVertex& out, __m128 first, __m128 second) {
            _mm_storeu_ps(&out.x, first);
            _mm_storeu_ps(reinterpret_cast<float*>(&out.b), second);
        };
        const __m128 p0 = position(c[0]), r0 = rest(c[0]);
        const __m128 p2 = position(c[2]), r2 = rest(c[2]);
        put(v[0], p0, r0);
        put(v[1], position(c[1]), rest(c[1]));
        put(v[2], p2, r2);
        if (!fans_) {
            put(v[3], p0, r0);
            put(v[4], p2, r2);
            v += 2;
        }
        PutLast(v[3], position(c[3]), rest(c[3]));
        ++quadsInOpen_;
        open_->vertexCount = static_cast<uint8_t>(quadsInOpen_ * quadVertices_);
        return true;
    }

private:
    static void PutLast(DrawVertex& out, __m128 first, __m128 second) {
        _mm_storeu_ps(&out.x, first);
        _mm_storel_pi(reinterpret_cast<__m64*>(&out.b), second);
        _mm_store_ss(&out.v, _mm_movehl_ps(second, second));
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

// The curve's stretches, from the whole line down: each drawn as one piece
// once its stray shows within kStrayTolerance of its line, left out once all
// its points lie beyond one plane of the view, split otherwise. Each piece is
// one quad with square ends, which fill the joints.
int DrawCurve(QuadWriter& out, const View& view, const Eye& eye, const PathCurve& curve, double scale) {
    if (curve.Empty()) return 0;
    const double halfWidth = kCurveWidth * scale / 2;
    const projection::ViewSides& sides = eye.sides;
    // A point within e of a point q of the line, both at depth d or more, is
    // within focal e (1 + |q's slope|) / (d - e) of it on the screen, and q's
    // slope is at most that of the line's steeper end.
    const double showFactor = view.focal / kStrayTolerance;
    const auto shows = [showFactor](double e, const ViewPoint& a, const ViewPoint& b) {
        const double slope =
            std::max((std::abs(a.x) + std::abs(a.y)) / a.depth, (std::abs(b.x) + std::abs(b.y)) / b.depth);
        return e * (showFactor * (1 + slope) + 1) <= std::min(a.depth, b.depth);
    };
    // How far each plane's inside measure moves per unit of distance.
    const double sideX = std::sqrt(1 + sides.x * sides.x), sideY = std::sqrt(1 + sides.y * sides.y);
    const double perUnit[5] = {1, sideX, sideX, sideY, sideY};
    // Beyond one plane by more than the stray at both ends: none of it shows.
    const auto hidden = [&perUnit](double e, const Seen& a, const Seen& b) {
        const unsigned both = a.outside & b.outside;
        for (int k = 0; both != 0 && k < 5; ++k)
            if ((both >> k & 1) != 0 && std::max(a.in[k], b.in[k]) < -e * perUnit[k]) return true;
        return false;
    };

    const PathCurve::Stretch* stretches = curve.Stretches();
    const Vector3* points = curve.Points();
    const size_t count = curve.StretchCount();
    // The ends of the stretches split on the way down, seen again when their
    // second halves come: no point is projected twice while they fit here.
    struct Known {
        uint32_t index;
        Seen seen;
    };
    constexpr int kKnown = 48;
    Known known[kKnown];
    int knownCount = 0;

    Seen current = See(eye, points[stretches[0].first]);
    ScreenPosition currentAt{};
    bool currentDrawn = false;  // a piece ends at `current`, which is in view, at currentAt
    int quads = 0;
    for (size_t s = 0; s < count;) {
        const PathCurve::Stretch& stretch = stretches[s];
        const bool again = knownCount > 0 && known[knownCount - 1].index == stretch.last;
        const Seen last = again ? known[knownCount - 1].seen : See(eye, points[stretch.last]);
        const double e = stretch.stray;
        const bool gone = hidden(e, current, last);
        if (stretch.after != s + 1 && !gone && !shows(e, current.at, last.at)) {
            if (!again && knownCount < kKnown) known[knownCount++] = {stretch.last, last};
            ++s;  // its first half
            continue;
        }
        if (again) --knownCount;
        bool drawn = false;
        if (gone || (current.outside & last.outside) != 0) {
            // none of it shows
        } else if ((current.outside | last.outside) == 0) {
            // Most of a curve is wholly in view, with nothing to cut.
            const ScreenPosition to = eye.ToScreen(last.at);
            if (!AddLine(out, currentDrawn ? currentAt : eye.ToScreen(current.at), to, halfWidth, halfWidth,
                         kCurveColour))
                break;
            currentAt = to;
            drawn = true;
            ++quads;
        } else {
            ViewPoint a = current.at, b = last.at;
            if (projection::ClipSegment(view, kClipMargin, a, b)) {
                if (!AddLine(out, eye.ToScreen(a), eye.ToScreen(b), halfWidth, halfWidth, kCurveColour)) break;
                ++quads;
            }
        }
        currentDrawn = drawn;
        current = last;
        s = stretch.after;
    }
    return quads;
}

// A node that shows on the screen.
struct Mark {
    ScreenPosition at;
    ViewPoint view;
    int index;
    bool drawn;
    bool numbered;  // its number is drawn
    char digits[4];  // its number, once it is to be drawn
    int digitCount;
    double boxLeft, boxRight;  // of the dark box behind its number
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
constexpr int DigitCount(int number) { return number < 10 ? 1 : number < 100 ? 2 : number < 1000 ? 3 : 4; }
struct Digits {
    char of[pxr::kMostPathNodes + 1][4];
};
constexpr Digits MakeDigits() {
    Digits d{};
    for (int n = 1; n <= static_cast<int>(pxr::kMostPathNodes); ++n)
        for (int i = DigitCount(n) - 1, rest = n; i >= 0; --i, rest /= 10) d.of[n][i] = static_cast<char>('0' + rest % 10);
    return d;
}
constexpr Digits kDigits = MakeDigits();

// Where the boxes of the numbers drawn so far lie: the screen in cells at
// least as large as a box, each holding the boxes whose top left corner is
// in it (a list through `nextInCell`), so that a box is checked against
// those of the nine cells around its own only. Cells hold a mark's index + 1
// (0: none); a border of cells never written keeps the nine in the grid.
// Emptied again as the boxes are counted.
constexpr int kBoxColumns = 64, kBoxRows = 128;
int16_t gBoxCells[kBoxRows][kBoxColumns];
int16_t gNextInCell[pxr::kMostPathNodes];
int16_t gCellOf[pxr::kMostPathNodes][2];

// The numbers to draw for this step: every step-th node's, the first node's
// and the selected one's, the selected first, then in the path's order,
// each only where its box does not overlap a box already kept: crowded
// numbers cannot be read anyway, and the nearest one drawn tells where a
// stretch of the path stands. Returns the boxes and the glyphs they take.
struct NumberCount {
    int boxes = 0, glyphs = 0;
};
NumberCount KeepNumbers(int markCount, int selectedMark, int step, double top, double bottom, double margin,
                        const projection::View& view) {
    // Cells cover the screen and the marks' margin: the boxes' top left
    // corners lie within it.
    const double boxHeight = bottom - top;
    double widest = 0;
    for (int m = 0; m < markCount; ++m) widest = std::max(widest, gMarks[m].boxRight - gMarks[m].boxLeft);
    const double cellWidth = std::max(widest, (view.width + 2 * margin) / (kBoxColumns - 4));
    const double cellHeight = std::max(boxHeight, (view.height + 2 * margin) / (kBoxRows - 4));
    const double originX = -margin + gMarks[0].boxLeft - gMarks[0].at.x - cellWidth,
                 originY = -margin + top - cellHeight;
    NumberCount count;
    const auto keep = [&](int m) {
        Mark& mark = gMarks[m];
        const double left = mark.boxLeft, right = mark.boxRight, y = mark.at.y + top;
        const int column = std::clamp(static_cast<int>((left - originX) / cellWidth), 1, kBoxColumns - 2);
        const int row = std::clamp(static_cast<int>((y - originY) / cellHeight), 1, kBoxRows - 2);
        for (int r = row - 1; r <= row + 1; ++r)
            for (int c = column - 1; c <= column + 1; ++c)
                for (int k = gBoxCells[r][c] - 1; k >= 0; k = gNextInCell[k]) {
                    const Mark& other = gMarks[k];
                    const double otherY = other.at.y + top;
                    if (left < other.boxRight && other.boxLeft < right && y < otherY + boxHeight &&
                        otherY < y + boxHeight)
                        return;
                }
        gNextInCell[m] = static_cast<int16_t>(gBoxCells[row][column] - 1);
        gBoxCells[row][column] = static_cast<int16_t>(m + 1);
        gCellOf[count.boxes][0] = static_cast<int16_t>(row);
        gCellOf[count.boxes][1] = static_cast<int16_t>(column);
        mark.numbered = true;
        ++count.boxes;
        count.glyphs += mark.digitCount;
    };
    for (int m = 0; m < markCount; ++m) gMarks[m].numbered = false;
    if (selectedMark >= 0 && gMarks[selectedMark].drawn) keep(selectedMark);
    for (int m = 0; m < markCount; ++m) {
        const Mark& mark = gMarks[m];
        const int number = mark.index + 1;
        if (mark.drawn && m != selectedMark && (number % step == 0 || number == 1)) keep(m);
    }
    for (int b = 0; b < count.boxes; ++b) gBoxCells[gCellOf[b][0]][gCellOf[b][1]] = 0;
    return count;
}

// The numbers of the marked nodes: a dark box each in the flat quads, then
// the digits in the font's texture. Every step-th node's (less those that
// would overlap), the first step from kNumberSteps whose numbers fit (the
// first node's and the selected one's always with them); none when not even
// every thousandth fits.
void DrawNumbers(QuadWriter& out, const GUIFont& font, int markCount, int selectedMark, double scale,
                 const projection::View& view, double margin, PathDrawn& drawn) {
    if (markCount == 0) return;
    const double size = kNumberSize * scale;
    const double cellWidth = kCellWidthPerSize * size;
    const double advanceScale = cellWidth / kWidthUnitsPerCell;
    const double pad = kLabelPadding * scale, half = kLabelHeight * size / 2;
    const double rise = kNumberRise * scale;
    for (int m = 0; m < markCount; ++m) {
        Mark& mark = gMarks[m];
        mark.digitCount = DigitCount(mark.index + 1);
        std::memcpy(mark.digits, kDigits.of[mark.index + 1], sizeof mark.digits);
        int width = 0;  // width units
        for (int i = 0; i < mark.digitCount; ++i) width += font.metrics.widths[mark.digits[i] - kFirstGlyph];
        const double left = mark.at.x + kNumberLeft * scale;
        mark.boxLeft = left - pad;
        mark.boxRight = left + width * advanceScale + pad;
    }
    int step = 0;
    for (int candidate : kNumberSteps) {
        const NumberCount count = KeepNumbers(markCount, selectedMark, candidate, -rise - half, -rise + half, margin, view);
        const int boxCommands = out.CommandsFor(count.boxes > out.OpenRoom() ? count.boxes - out.OpenRoom() : 0);
        if (boxCommands + out.CommandsFor(count.glyphs) <= out.CommandsFree()) {
            step = candidate;
            break;
        }
    }
    if (step == 0) return;
    drawn.numberStep = step;

    // The boxes, under every digit.
    for (int m = 0; m < markCount; ++m) {
        const Mark& mark = gMarks[m];
        if (!mark.numbered) continue;
        const double middle = mark.at.y - rise;
        AddBox(out, mark.boxLeft, middle - half, mark.boxRight, middle + half, kLabelColour);
    }
    out.UseTexture(HostAddr::Of(font.texture));
    for (int m = 0; m < markCount; ++m) {
        const Mark& mark = gMarks[m];
        if (!mark.numbered) continue;
        const uint32_t colour = m == selectedMark ? kSelectedNumberColour : kNumberColour;
        double left = mark.at.x + kNumberLeft * scale;
        const double top = mark.at.y - rise - size / 2, bottom = top + size;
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
    const Eye eye(view);
    if (drawing.curve != nullptr) drawn.curveQuads = DrawCurve(out, view, eye, *drawing.curve, scale);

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
        gMarks[markCount++] = Mark{at, v, static_cast<int>(i), false, false, {}, 0, 0, 0};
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
        DrawNumbers(out, *drawing.font, markCount, selectedMark, scale, view, margin, drawn);
    drawn.commands = out.Commands();
    return drawn;
}

namespace {

bool Finite(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The square of p's distance from the segment a-b.
double DistanceToSegment2(const Vector3& a, const Vector3& b, const Vector3& p) {
    const double abx = double{b.x} - a.x, aby = double{b.y} - a.y, abz = double{b.z} - a.z;
    const double apx = double{p.x} - a.x, apy = double{p.y} - a.y, apz = double{p.z} - a.z;
    const double length2 = abx * abx + aby * aby + abz * abz;
    const double t = length2 > 0 ? std::clamp((apx * abx + apy * aby + apz * abz) / length2, 0.0, 1.0) : 0.0;
    const double dx = apx - t * abx, dy = apy - t * aby, dz = apz - t * abz;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

void PathCurve::Clear() {
    points_.clear();
    stretches_.clear();
}

void PathCurve::Prepare(const Vector3* points, size_t count) {
    Clear();
    if (points == nullptr || count < 2) return;
    count = std::min<size_t>(count, UINT32_MAX / 2);
    // Each stretch split at its point farthest from its line (or at its first
    // point that is not a number), depth first, without recursion: a line of
    // any shape takes no more stack than another.
    struct Range {
        uint32_t first, last;
    };
    std::vector<Range> todo{{0, static_cast<uint32_t>(count - 1)}};
    while (!todo.empty()) {
        const Range r = todo.back();
        todo.pop_back();
        const Vector3 &a = points[r.first], &b = points[r.last];
        uint32_t split = 0;
        double worst2 = 0;
        // An end that is not a number is split off with its neighbour alone.
        bool broken = !Finite(a) || !Finite(b);
        if (broken && r.last - r.first > 1) split = Finite(a) ? r.last - 1 : r.first + 1;
        for (uint32_t i = r.first + 1; i < r.last && !broken; ++i) {
            if (!Finite(points[i])) {
                split = i;
                broken = true;
                break;
            }
            const double d2 = DistanceToSegment2(a, b, points[i]);
            if (d2 > worst2) {
                worst2 = d2;
                split = i;
            }
        }
        const double stray = broken ? HUGE_VAL : std::sqrt(worst2);
        const bool halved = split != 0 && (broken || stray > kFinestStray);
        const uint32_t index = static_cast<uint32_t>(stretches_.size());
        stretches_.push_back({r.first, r.last, static_cast<float>(stray), halved ? 0 : index + 1});
        if (halved) {
            todo.push_back({split, r.last});
            todo.push_back({r.first, split});
        }
    }
    // Past each stretch's own: past its second half's, which starts past its first half's.
    for (size_t s = stretches_.size(); s-- > 0;) {
        Stretch& stretch = stretches_[s];
        if (stretch.after == 0) stretch.after = stretches_[stretches_[s + 1].after].after;
    }
    // Only the points at the stretches' ends are ever drawn.
    std::vector<uint32_t> kept(count, 0);
    for (const Stretch& stretch : stretches_) kept[stretch.first] = kept[stretch.last] = 1;
    points_.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (kept[i] != 0) {
            kept[i] = static_cast<uint32_t>(points_.size());
            points_.push_back(points[i]);
        }
    points_.shrink_to_fit();
    for (Stretch& stretch : stretches_) {
        stretch.first = kept[stretch.first];
        stretch.last = kept[stretch.last];
    }
}

PathDrawn DrawPathInWorld(const PathDrawing& drawing) {
    return DrawPathInView(drawing, projection::HostView(Host()));
}

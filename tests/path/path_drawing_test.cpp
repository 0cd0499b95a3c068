// The path drawn over the world: where its pieces land, what is left out
// behind the camera and beyond the near plane, the DrawQueue budget, and the
// picture over the sandbox's world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/draw_queue.h"
#include "common/host_table.h"
#include "common/view_projection.h"
#include "golden.h"
#include "hostsim/hostsim.h"
#include "hostsim/render/renderer.h"
#include "path/path_drawing.h"
#include "world_view.h"

namespace {

constexpr double kPathPi = 3.14159265358979323846;

// A host camera at `at` whose view has these right, forward and up axes (the
// host keeps row 0 pointing left).
Matrix HostCameraWithAxes(Vector3 at, Vector3 right, Vector3 forward, Vector3 up) {
    Matrix m{};
    m.SetRow(0, {-right.x, -right.y, -right.z});
    m.SetRow(1, forward);
    m.SetRow(2, up);
    m.SetRow(3, at);
    return m;
}

// The camera the host renders with: its matrix and, through the field-of-view
// group as the zoom writes it, its field of view.
void SetHostCamera(const Matrix& m, float fov) {
    const HostTable& host = hostsim::Table();
    *host.HostCameraMatrix = m;
    *host.HostCameraFovStartTime = static_cast<float>(*host.HostTimeMs) - 500;
    *host.HostCameraFovEndTime = static_cast<float>(*host.HostTimeMs) + 1000;
    *host.HostCameraFovFrom = fov;
    *host.HostCameraFovTo = fov;
}

pxr::PathNode NodeAt(Vector3 position, double yawDegrees = 0, double pitchDegrees = 0) {
    // qz(yaw) * qx(pitch): the camera's convention without roll.
    const double y = yawDegrees * kPathPi / 360, p = pitchDegrees * kPathPi / 360;
    const HostQuat q{static_cast<float>(std::cos(y) * std::sin(p)), static_cast<float>(std::sin(y) * std::sin(p)),
                     static_cast<float>(std::sin(y) * std::cos(p)), static_cast<float>(std::cos(y) * std::cos(p))};
    return pxr::PathNode{position, q, 70, 1, 0};
}

struct Triangle {
    double x[3], y[3];
    uint8_t r, g, b, a;
    bool textured;
};

// Every triangle the queue holds from command `first` on.
std::vector<Triangle> QueuedTriangles(int first = 0) {
    const DrawQueueRoot& root = *hostsim::Table().DrawQueue;
    const DrawCommand* commands = root.commands.As<DrawCommand>();
    std::vector<Triangle> out;
    for (int c = first; c < root.count; ++c) {
        const DrawCommand& cmd = commands[c];
        auto add = [&](int i, int j, int k) {
            Triangle t{};
            const int index[3] = {i, j, k};
            for (int n = 0; n < 3; ++n) {
                t.x[n] = cmd.vertices[index[n]].x;
                t.y[n] = cmd.vertices[index[n]].y;
            }
            t.r = cmd.vertices[i].r;
            t.g = cmd.vertices[i].g;
            t.b = cmd.vertices[i].b;
            t.a = cmd.vertices[i].a;
            t.textured = !cmd.texture.IsNull();
            out.push_back(t);
        };
        if (cmd.primitiveType == 3)
            for (int v = 0; v + 2 < cmd.vertexCount; v += 3) add(v, v + 1, v + 2);
        else if (cmd.primitiveType == 5)
            for (int v = 2; v < cmd.vertexCount; ++v) add(0, v - 1, v);
        else
            ADD_FAILURE() << "primitive type " << int{cmd.primitiveType};
    }
    return out;
}

double TriangleTurn(const Triangle& t) {
    return (t.x[1] - t.x[0]) * (t.y[2] - t.y[1]) - (t.y[1] - t.y[0]) * (t.x[2] - t.x[1]);
}

// The world as the sandbox draws it from the host's camera now.
void DrawWorldBelow(SDL_Renderer* renderer, int width, int height, void*) {
    sandbox::DrawWorld(renderer, width, height);
}
hostsim::Picture WorldPicture() {
    const HostTable& host = hostsim::Table();
    hostsim::QueueRenderer renderer(hostsim::QueueRenderer::Target::Headless, *host.HostScreenWidth,
                                    *host.HostScreenHeight);
    renderer.SetUnderlay(DrawWorldBelow, nullptr);
    renderer.DrawFrame(nullptr, 0);
    return renderer.ReadFrame();
}
// The queue drawn over a picture.
hostsim::Picture QueueOver(const hostsim::Picture& world) {
    const DrawQueueRoot& root = *hostsim::Table().DrawQueue;
    return hostsim::RenderCommands(root.commands.As<DrawCommand>(), root.count, world.width, world.height, &world);
}

class PathDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostsim::HostConfig config;
        config.screenWidth = 640;
        config.screenHeight = 360;
        config.worldMoves = false;
        hostsim::NewHost(config);
    }
    void TearDown() override {
        if (font_ != nullptr) UnloadFont(font_);
    }
    // Our font, from the game tree the tests run in.
    GUIFont* Font() {
        if (font_ == nullptr) font_ = LoadFont("px_font");
        return font_;
    }
    static DrawQueueRoot& Queue() { return *hostsim::Table().DrawQueue; }
    // Fills the queue with this many commands, as what the frame drew before the path.
    static void QueueOthers(int count) {
        DrawVertex quad[4] = {};
        for (int i = 0; i < count; ++i) AddDrawCommand(quad, 4, 5, nullptr, 1, 5, 6, 2);
    }
    static void SetScreen(int width, int height) {
        *hostsim::Table().HostScreenWidth = width;
        *hostsim::Table().HostScreenHeight = height;
    }
    // Draws a circle of that many points and checks the pieces drawn.
    static void MergesCircleWithinHalfAPixel(int points);

    GUIFont* font_ = nullptr;
};

// ---------------------------------------------------------------------------
// Where the path lands
// ---------------------------------------------------------------------------

// Where the ground's checkerboard has a corner at (cx, cy) in a picture
// looking straight down with the screen's axes along the tiles' edges: the
// column and the row at which the tiles' colours change next to it. A change
// between pixels c - 1 and c puts the edge within half a pixel of c.
struct Edges {
    double x, y;
};
Edges CheckerCorner(const hostsim::Picture& picture, double cx, double cy) {
    auto differs = [](const uint8_t* a, const uint8_t* b) { return a[0] != b[0] || a[1] != b[1] || a[2] != b[2]; };
    Edges edges{-1, -1};
    const int row = static_cast<int>(cy) - 6, column = static_cast<int>(cx) - 6;
    for (int x = static_cast<int>(cx) - 5; x <= static_cast<int>(cx) + 5; ++x)
        if (differs(picture.At(x - 1, row), picture.At(x, row))) edges.x = x;
    for (int y = static_cast<int>(cy) - 5; y <= static_cast<int>(cy) + 5; ++y)
        if (differs(picture.At(column, y - 1), picture.At(column, y))) edges.y = y;
    return edges;
}

// The middle of the pixels of exactly this colour.
Edges CentreOfColour(const hostsim::Picture& picture, uint8_t r, uint8_t g, uint8_t b) {
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            if (p[0] == r && p[1] == g && p[2] == b) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    return n > 0 ? Edges{sx / n, sy / n} : Edges{-1, -1};
}

// A node on a corner of the ground's tiles is drawn where the sandbox's
// picture of the world shows that corner, seen from above heading north and
// heading east, off the screen's centre, at a field of view of 70 degrees.
TEST_F(PathDrawingTest, NodeSitsOnItsPointInTheSandboxPicture) {
    const float ground = hostsim::kGroundLevel;
    const pxr::PathNode node = NodeAt({5, -5, ground}, 0, 0);
    struct Case {
        const char* name;
        Matrix camera;
        Edges expected;  // worked out below
    };
    // 70 degrees across 640 pixels: focal = 320 / tan 35 = 457.01 pixels.
    // North: right (1, 0, 0), up (0, 1, 0); the corner is 1.7 right of the
    // camera and 2.9 below the screen's up, 12 below it:
    //   x = 320 + 457.01 * 1.7 / 12 = 384.74, y = 180 + 457.01 * 2.9 / 12 = 290.44.
    // East: right (0, -1, 0), up (1, 0, 0); the corner is 2.9 right and 1.7 up:
    //   x = 320 + 457.01 * 2.9 / 12 = 430.44, y = 180 - 457.01 * 1.7 / 12 = 115.26.
    const Case cases[] = {
        {"north", HostCameraWithAxes({3.3f, -2.1f, ground + 12}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}), {384.74, 290.44}},
        {"east", HostCameraWithAxes({3.3f, -2.1f, ground + 12}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}), {430.44, 115.26}},
    };
    for (int slot = 0; slot < hostsim::kCharacterSlots; ++slot) hostsim::RemoveCharacter(slot);
    constexpr float kViewDegrees = 70;  // the focal length 457.01 above is worked out for it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetHostCamera(c.camera, kViewDegrees);
        Queue().count = 0;
        const hostsim::Picture world = WorldPicture();
        // SDL's software renderer puts vertices on whole pixels: the picture
        // shows the corner within a pixel of where it projects.
        const Edges corner = CheckerCorner(world, c.expected.x, c.expected.y);
        EXPECT_NEAR(corner.x, c.expected.x, 1.0);
        EXPECT_NEAR(corner.y, c.expected.y, 1.0);

        PathDrawing drawing;
        drawing.nodes = &node;
        drawing.nodeCount = 1;
        const PathDrawn drawn = DrawPathInWorld(drawing);
        ASSERT_EQ(drawn.markers, 1);
        // The marker's white diamond, its two triangles queued last.
        const std::vector<Triangle> triangles = QueuedTriangles();
        ASSERT_GE(triangles.size(), 2u);
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        for (size_t t = triangles.size() - 2; t < triangles.size(); ++t)
            for (int i = 0; i < 3; ++i) {
                left = std::min(left, triangles[t].x[i]);
                right = std::max(right, triangles[t].x[i]);
                top = std::min(top, triangles[t].y[i]);
                bottom = std::max(bottom, triangles[t].y[i]);
            }
        EXPECT_NEAR((left + right) / 2, c.expected.x, 0.01);
        EXPECT_NEAR((top + bottom) / 2, c.expected.y, 0.01);
        // And on the screenshot, where the world shows the corner.
        const Edges marker = CentreOfColour(QueueOver(world), 255, 255, 255);
        EXPECT_NEAR(marker.x, corner.x, 1.0);
        EXPECT_NEAR(marker.y, corner.y, 1.0);
    }
}

// Nothing behind the camera, nor nearer than its near plane, is drawn; a
// curve that runs from behind to in front is drawn from where it passes the
// near plane.
TEST_F(PathDrawingTest, NothingBehindTheCameraIsDrawn) {
    // Level at (1, 2, 3) looking along +Y, 90 degrees across 1000 x 600: focal 500.
    SetScreen(1000, 600);
    SetHostCamera(HostCameraWithAxes({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 90);
    const pxr::PathNode behind[] = {NodeAt({1, -3, 3}), NodeAt({4, 1.95f, 3}), NodeAt({1, 2.05f, 3.01f})};
    const Vector3 curveBehind[] = {{0, 1, 3}, {2, 1.5f, 3.5f}, {1, -20, 3}, {-50, 1.99f, 3}};
    PathDrawing drawing;
    drawing.nodes = behind;
    drawing.nodeCount = 3;
    PathCurve prepared;
    prepared.Prepare(curveBehind, 4);
    drawing.curve = &prepared;
    drawing.font = Font();
    const PathDrawn drawn = DrawPathInWorld(drawing);
    EXPECT_EQ(drawn.commands, 0);
    EXPECT_EQ(drawn.markers, 0);
    EXPECT_EQ(Queue().count, 0);

    // The same nodes 10 units further on are all in front: drawn.
    pxr::PathNode ahead[3];
    for (int i = 0; i < 3; ++i) {
        ahead[i] = behind[i];
        ahead[i].position.y += 10;
    }
    drawing.nodes = ahead;
    drawing.curve = nullptr;
    EXPECT_EQ(DrawPathInWorld(drawing).markers, 3);
}

// Each node's short line goes from the node the way it looks, 26 pixels long
// seen from the side.
TEST_F(PathDrawingTest, DirectionLineShowsWhereTheNodeLooks) {
    SetScreen(1000, 600);
    SetHostCamera(HostCameraWithAxes({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 90);
    // A node 10 ahead, in the middle of the screen (500, 300); the line is
    // 10 x 26 / 500 = 0.52 long in the world.
    struct Case {
        const char* what;
        double yaw, pitch;
        double x, y;  // the line's far end on the screen
    };
    const Case cases[] = {
        // Turned left it looks along -X: (0.48, 12, 3), at x = 500 - 500 x 0.52 / 10 = 474.
        {"left", 90, 0, 474, 300},
        {"right", -90, 0, 526, 300},
        // Raised 30 degrees: 0.52 x (0, cos 30, sin 30) on, (1, 12.4503, 3.26):
        // y = 300 - 500 x 0.26 / 10.4503 = 287.560.
        {"up", 0, 30, 500, 287.560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Queue().count = 0;
        const pxr::PathNode node = NodeAt({1, 12, 3}, c.yaw, c.pitch);
        PathDrawing drawing;
        drawing.nodes = &node;
        drawing.nodeCount = 1;
        ASSERT_EQ(DrawPathInWorld(drawing).markers, 1);
        // The line comes first, under the marker: corners c0 c1 c2, c0 c2 c3,
        // c1 and c2 at its far end, c0 and c3 at the node.
        const std::vector<Triangle> triangles = QueuedTriangles();
        ASSERT_GE(triangles.size(), 6u);
        const Triangle& t = triangles[0];
        EXPECT_NEAR((t.x[1] + t.x[2]) / 2, c.x, 2e-3);
        EXPECT_NEAR((t.y[1] + t.y[2]) / 2, c.y, 2e-3);
        EXPECT_NEAR((t.x[0] + triangles[1].x[2]) / 2, 500, 1e-3);
        EXPECT_NEAR((t.y[0] + triangles[1].y[2]) / 2, 300, 1e-3);
        EXPECT_NEAR(std::hypot(t.x[2] - t.x[1], t.y[2] - t.y[1]), 2, 1e-3);  // 2 pixels wide
    }
}

// A segment from behind the camera to in front of it is cut where it passes
// the near plane (depth 0.1); the quad drawn runs from there to its far end.
TEST_F(PathDrawingTest, SegmentThroughTheNearPlaneIsCutThere) {
    SetScreen(1000, 600);
    SetHostCamera(HostCameraWithAxes({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 90);
    // Seen from the camera: x 0.02, y 0.01, depth from -0.9 to 1.1. Depth 0.1 is
    // half way: the cut end lies at x 0.02, y 0.01, depth 0.1, on the screen at
    //   (500 + 500 * 0.02 / 0.1, 300 - 500 * 0.01 / 0.1) = (600, 250);
    // the far end at (500 + 500 * 0.02 / 1.1, 300 - 500 * 0.01 / 1.1) = (509.0909, 295.4545).
    const Vector3 curve[] = {{1.02f, 1.1f, 3.01f}, {1.02f, 3.1f, 3.01f}};
    PathDrawing drawing;
    PathCurve prepared;
    prepared.Prepare(curve, 2);
    drawing.curve = &prepared;
    const PathDrawn drawn = DrawPathInWorld(drawing);
    ASSERT_EQ(drawn.curveQuads, 1);
    const std::vector<Triangle> triangles = QueuedTriangles();
    ASSERT_EQ(triangles.size(), 2u);
    // The quad's corners; its short sides' middles are the ends, pushed out
    // along the line by half the width (3 pixels, as on any screen up to 720 high).
    std::vector<std::pair<double, double>> corners;
    for (const Triangle& t : triangles)
        for (int i = 0; i < 3; ++i)
            if (std::none_of(corners.begin(), corners.end(),
                             [&](const auto& c) { return c.first == t.x[i] && c.second == t.y[i]; }))
                corners.emplace_back(t.x[i], t.y[i]);
    ASSERT_EQ(corners.size(), 4u);
    const double dx = 509.0909 - 600, dy = 295.4545 - 250, length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length, cap = 1.5;
    const std::pair<double, double> ends[2] = {{600 - ux * cap, 250 - uy * cap},
                                               {509.0909 + ux * cap, 295.4545 + uy * cap}};
    for (const auto& end : ends) {
        // The two corners nearest this end, and their middle.
        std::vector<std::pair<double, double>> sorted = corners;
        std::sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
            return std::hypot(a.first - end.first, a.second - end.second) <
                   std::hypot(b.first - end.first, b.second - end.second);
        });
        EXPECT_NEAR((sorted[0].first + sorted[1].first) / 2, end.first, 2e-3);
        EXPECT_NEAR((sorted[0].second + sorted[1].second) / 2, end.second, 2e-3);
        EXPECT_NEAR(std::hypot(sorted[0].first - sorted[1].first, sorted[0].second - sorted[1].second), 3, 1e-3);
    }
    // Both triangles clockwise on the screen, as every quad of ours.
    for (const Triangle& t : triangles) EXPECT_GT(TriangleTurn(t), 0);
}

// A curve that leaves the view and comes back is two lines, nothing drawn
// between where it leaves and where it comes back.
TEST_F(PathDrawingTest, CurveThatLeavesAndComesBackIsTwoLines) {
    SetScreen(1000, 600);
    SetHostCamera(HostCameraWithAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 90);
    struct Case {
        const char* what;
        std::vector<Vector3> curve;
        double gapLeft, gapRight;  // nothing drawn between these, on the screen
        double left, right;        // nor beyond them
    };
    const Case cases[] = {
        // From 3 left and 10 ahead (x 350) back past the camera, across behind
        // it, and in again 3 to the right (x 650). Lines are cut at 1.2 times
        // the half-width out: the first leaves at x -100 (depth 2.5), the last
        // comes in at x 1100.
        {"beside the camera", {{-3, 10, 0}, {-3, -10, 0}, {3, -10, 0}, {3, 10, 0}}, 350, 650, -100, 1100},
        // From 0.04 right, 1.1 ahead, 0.02 up (518.18, 290.91) to 0.9 behind the
        // camera, out through the near plane half way, at 0.02 right, 0.01 up
        // (600, 250); and back from there to 0.04 left, 0.02 down (481.82,
        // 309.09), in through the near plane at (400, 350).
        {"through the near plane", {{0.04f, 1.1f, 0.02f}, {0, -0.9f, 0}, {-0.04f, 1.1f, -0.02f}},
         481.82, 518.18, 400, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Queue().count = 0;
        PathDrawing drawing;
        PathCurve prepared;
        prepared.Prepare(c.curve.data(), c.curve.size());
        drawing.curve = &prepared;
        EXPECT_EQ(DrawPathInWorld(drawing).curveQuads, 2);
        // Half the line's width and its ends' caps, across a slanted line.
        const double reach = 1.5 * std::sqrt(2.0) + 1e-2;
        for (const Triangle& t : QueuedTriangles()) {
            const double left = std::min({t.x[0], t.x[1], t.x[2]}), right = std::max({t.x[0], t.x[1], t.x[2]});
            EXPECT_TRUE(right <= c.gapLeft + reach || left >= c.gapRight - reach) << left << " to " << right;
            EXPECT_TRUE(left >= c.left - reach && right <= c.right + reach) << left << " to " << right;
        }
    }
}

// A dense curve is drawn with few quads, none of its points further than
// half a pixel from the line drawn, whether its points lie further apart
// than that or closer.
TEST_F(PathDrawingTest, DenseCurveIsMergedWithinHalfAPixel) {
    SetScreen(1000, 600);
    SetHostCamera(HostCameraWithAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 90);
    // A circle of radius 4 at distance 10, facing the camera: 200 pixels in
    // radius, 1257 round. Kept within half a pixel, a chord spans at most
    // 2 acos(1 - 0.5 / 200) = 0.1415 radians: at least 45 pieces go round.
    // A stretch is split only when its stray might show more than half a
    // pixel: seen at depth 10 with ends' slopes (|x| + |y|) / depth of at most
    // 0.4 sqrt 2 = 0.566, when its true stray exceeds 0.5 / 1.566 = 0.32 pixels,
    // an arc of 2 acos(1 - 0.32 / 200) = 0.113 radians; its halves span at
    // least 0.0566: at most 111 pieces.
    for (const int points : {2000, 8000}) {
        SCOPED_TRACE(points);
        Queue().count = 0;
        MergesCircleWithinHalfAPixel(points);
    }
}

// The curve is made ready once: points on a straight line keep only its
// ends; a point that is not a number breaks the line, nothing is drawn
// across it.
TEST_F(PathDrawingTest, PreparedCurveKeepsWhatCanShow) {
    SetScreen(1000, 600);
    SetHostCamera(HostCameraWithAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 90);
    std::vector<Vector3> line;
    for (int i = 0; i <= 1000; ++i) line.push_back({-4 + 0.008f * i, 10, 1});
    PathCurve prepared;
    prepared.Prepare(line.data(), line.size());
    EXPECT_EQ(prepared.PointCount(), 2u);
    EXPECT_EQ(prepared.StretchCount(), 1u);
    PathDrawing drawing;
    drawing.curve = &prepared;
    EXPECT_EQ(DrawPathInWorld(drawing).curveQuads, 1);

    // From x 300 to 400 and from 600 to 700 on the screen (y 250), a point
    // that is not a number between them.
    const float nan = std::nanf("");
    const Vector3 broken[] = {{-4, 10, 1}, {-3, 10, 1}, {-2, 10, 1}, {nan, 10, 1}, {2, 10, 1}, {3, 10, 1}, {4, 10, 1}};
    prepared.Prepare(broken, 7);
    Queue().count = 0;
    EXPECT_EQ(DrawPathInWorld(drawing).curveQuads, 2);
    for (const Triangle& t : QueuedTriangles()) {
        const double left = std::min({t.x[0], t.x[1], t.x[2]}), right = std::max({t.x[0], t.x[1], t.x[2]});
        EXPECT_TRUE(right <= 400 + 1.5 + 1e-3 || left >= 600 - 1.5 - 1e-3) << left << " to " << right;
    }
    // Both ends beyond the left side (cut at 1.2 times the half-width: x -12
    // at depth 10), one just, one far; the point between them comes into view
    // at x 250 on the screen: the line there and back is drawn.
    const Vector3 out[] = {{-12.5f, 10, 0}, {-5, 10, 0}, {-40, 10, 0}};
    prepared.Prepare(out, 3);
    Queue().count = 0;
    EXPECT_EQ(DrawPathInWorld(drawing).curveQuads, 2);

    prepared.Clear();
    EXPECT_TRUE(prepared.Empty());
}

void PathDrawingTest::MergesCircleWithinHalfAPixel(int points) {
    std::vector<Vector3> circle;
    for (int i = 0; i <= points; ++i) {
        const double a = 2 * kPathPi * i / points;
        circle.push_back({static_cast<float>(4 * std::cos(a)), 10, static_cast<float>(4 * std::sin(a))});
    }
    PathDrawing drawing;
    PathCurve prepared;
    prepared.Prepare(circle.data(), circle.size());
    drawing.curve = &prepared;
    const PathDrawn drawn = DrawPathInWorld(drawing);
    EXPECT_GE(drawn.curveQuads, 45);
    EXPECT_LE(drawn.curveQuads, 111);
    EXPECT_LE(drawn.commands, 7);  // 16 quads a command

    // The centre line of each quad: the middles of its two short sides.
    const std::vector<Triangle> triangles = QueuedTriangles();
    ASSERT_EQ(triangles.size(), 2u * drawn.curveQuads);
    struct Piece {
        double ax, ay, bx, by;
    };
    std::vector<Piece> pieces;
    const double cap = 1.5;
    for (size_t t = 0; t < triangles.size(); t += 2) {
        // Triangles c0 c1 c2 and c0 c2 c3: c0-c3 one short side, c1-c2 the other.
        const Triangle& first = triangles[t];
        const Triangle& second = triangles[t + 1];
        double ax = (first.x[0] + second.x[2]) / 2, ay = (first.y[0] + second.y[2]) / 2;
        double bx = (first.x[1] + first.x[2]) / 2, by = (first.y[1] + first.y[2]) / 2;
        const double length = std::hypot(bx - ax, by - ay);
        const double ux = (bx - ax) / length, uy = (by - ay) / length;
        pieces.push_back({ax + ux * cap, ay + uy * cap, bx - ux * cap, by - uy * cap});
    }
    const projection::View view = projection::HostView(hostsim::Table());
    double worst = 0;
    for (const Vector3& p : circle) {
        const projection::ScreenPosition s = projection::ToScreen(view, projection::ToView(view, p));
        double nearest = 1e9;
        for (const Piece& piece : pieces) {
            const double vx = piece.bx - piece.ax, vy = piece.by - piece.ay;
            const double t = std::clamp(((s.x - piece.ax) * vx + (s.y - piece.ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
            nearest = std::min(nearest, std::hypot(piece.ax + vx * t - s.x, piece.ay + vy * t - s.y));
        }
        worst = std::max(worst, nearest);
    }
    EXPECT_LE(worst, 0.5 + 1e-3);
    EXPECT_GT(worst, 0.05);  // merged, not drawn point by point
}

// A number is drawn only where its box overlaps no number drawn before it:
// the selected node's first, then the first node's, then in order.
TEST_F(PathDrawingTest, CrowdedNumbersAreThinned) {
    SetScreen(1000, 600);
    SetHostCamera(HostCameraWithAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 90);
    // At depth 10 a unit is 50 pixels: nodes 1 and 2 are 5 pixels apart, their
    // one-digit boxes (9 - 2 pixels right of the node, a digit and 4 pixels
    // wide) overlap; node 3 is 150 pixels on.
    const pxr::PathNode nodes[] = {NodeAt({0, 10, 0}), NodeAt({0.1f, 10, 0}), NodeAt({3, 10, 0})};
    PathDrawing drawing;
    drawing.nodes = nodes;
    drawing.nodeCount = 3;
    drawing.font = Font();
    struct Case {
        int selected;
        int selectedNumberTriangles;  // the digit in the selected number's colour
    };
    for (const Case c : {Case{-1, 0}, Case{1, 2}}) {
        SCOPED_TRACE(c.selected);
        Queue().count = 0;
        drawing.selected = c.selected;
        const PathDrawn drawn = DrawPathInWorld(drawing);
        EXPECT_EQ(drawn.markers, 3);
        EXPECT_EQ(drawn.numbers, 2);
        int digits = 0, selectedDigits = 0;
        for (const Triangle& t : QueuedTriangles())
            if (t.textured) {
                ++digits;
                if (t.r == 255 && t.g == 230 && t.b == 90) ++selectedDigits;
            }
        EXPECT_EQ(digits, 4);
        EXPECT_EQ(selectedDigits, c.selectedNumberTriangles);
    }
}

// ---------------------------------------------------------------------------
// The DrawQueue's budget
// ---------------------------------------------------------------------------

// 200 nodes in a grid of 20 x 10 across the screen, each looking sideways.
std::vector<pxr::PathNode> GridOfNodes(int count = 200) {
    std::vector<pxr::PathNode> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(NodeAt({static_cast<float>(-9.5 + i % 20), 20, static_cast<float>(-4.5 + i / 20)}, 90));
    return nodes;
}

class PathBudgetTest : public PathDrawingTest {
protected:
    void SetUp() override {
        PathDrawingTest::SetUp();
        SetScreen(1280, 720);
        SetHostCamera(HostCameraWithAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 70);
        nodes_ = GridOfNodes();
        drawing_.nodes = nodes_.data();
        drawing_.nodeCount = nodes_.size();
        drawing_.font = Font();
    }
    std::vector<pxr::PathNode> nodes_;
    PathDrawing drawing_;
};

// 200 nodes: 3 quads each (direction, outline, fill), and a box behind each
// number: 800 flat quads, 50 commands of 16. Numbers 1 to 200 have 9 + 2 x 90
// + 3 x 101 = 492 digits: 31 commands. 81 in all, after the 564 of a frame
// with both animation windows: 645, far below the queue's 1000.
TEST_F(PathBudgetTest, TwoHundredNodesAndTheirNumbersTakeEightyOneCommands) {
    ASSERT_NE(Font(), nullptr);
    ASSERT_NE(Font()->texture, nullptr);
    QueueOthers(564);
    const PathDrawn drawn = DrawPathInWorld(drawing_);
    EXPECT_EQ(drawn.markers, 200);
    EXPECT_EQ(drawn.numbers, 200);
    EXPECT_EQ(drawn.numberStep, 1);
    EXPECT_EQ(drawn.commands, 81);
    EXPECT_EQ(Queue().count, 564 + 81);
    int glyphs = 0, flat = 0;
    for (const Triangle& t : QueuedTriangles(564)) (t.textured ? glyphs : flat) += 1;
    EXPECT_EQ(glyphs, 2 * 492);
    EXPECT_EQ(flat, 2 * 800);
}

// With less room the numbers go first: every second node's, then every
// fifth's; then markers; the curve goes last.
TEST_F(PathBudgetTest, NumbersGoFirstThenMarkersThenTheCurve) {
    struct Case {
        int room;
        int markers, numbers, step, commands;
    };
    const Case cases[] = {
        // Everything: 81 commands.
        {81, 200, 200, 1, 81},
        // Every second node and the first: 101 numbers of 1 + 4 + 2 x 45 + 3 x 51 = 248
        // digits, 16 commands; 600 + 101 flat quads, 44 commands: 60.
        {80, 200, 101, 2, 60},
        // 600 marker quads fill 37 commands and 8 of a 38th. Every second node's
        // number would take 6 + 16 more than the 12 left; every fifth's and the
        // first: 41 boxes (8 in the 38th command, then 3 commands) and 1 + 1 + 2 x 18
        // + 3 x 21 = 101 digits (7 commands): 48.
        {50, 200, 41, 5, 48},
        // 30 commands hold 480 quads: 160 nodes of 3, and no numbers.
        {30, 160, 0, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        Queue().count = 0;
        drawing_.keepFree = kDrawQueueCapacity - c.room;
        const PathDrawn drawn = DrawPathInWorld(drawing_);
        EXPECT_EQ(drawn.markers, c.markers);
        EXPECT_EQ(drawn.numbers, c.numbers);
        EXPECT_EQ(drawn.numberStep, c.step);
        EXPECT_EQ(drawn.commands, c.commands);
        EXPECT_LE(Queue().count, c.room);
    }

    // The selected node keeps its marker and number when others lose theirs.
    Queue().count = 0;
    drawing_.selected = 186;
    drawing_.keepFree = kDrawQueueCapacity - 50;
    PathDrawn drawn = DrawPathInWorld(drawing_);
    EXPECT_EQ(drawn.numbers, 42);  // every fifth, the first and 187: 3 more digits, still 7 commands
    Queue().count = 0;
    drawing_.keepFree = kDrawQueueCapacity - 2;
    drawn = DrawPathInWorld(drawing_);
    EXPECT_EQ(drawn.markers, 10);  // 32 quads: the selected node and the first 9 others
    int selectedFill = 0;
    for (const Triangle& t : QueuedTriangles())
        if (t.r == 255 && t.g == 70 && t.b == 70) ++selectedFill;
    EXPECT_EQ(selectedFill, 2);

    // A curve that needs more than the room takes all of it, before any marker.
    std::vector<Vector3> zigzag;
    for (int i = 0; i < 400; ++i) zigzag.push_back({static_cast<float>(-8 + 16 * (i % 2)), 20, -4.0f + i * 0.02f});
    PathCurve prepared;
    prepared.Prepare(zigzag.data(), zigzag.size());
    drawing_.curve = &prepared;
    drawing_.selected = -1;
    drawing_.keepFree = kDrawQueueCapacity - 10;
    Queue().count = 0;
    drawn = DrawPathInWorld(drawing_);
    EXPECT_EQ(drawn.curveQuads, 160);
    EXPECT_EQ(drawn.markers, 0);
    EXPECT_EQ(drawn.commands, 10);
}

// Quads drawn one a command, as triangle fans, for a renderer that draws
// nothing else: 600 marker commands, then numbers where room is left.
TEST_F(PathBudgetTest, OneQuadPerCommandThinsTheNumbersSooner) {
    drawing_.quadPerCommand = true;
    QueueOthers(100);
    const PathDrawn drawn = DrawPathInWorld(drawing_);
    EXPECT_EQ(drawn.markers, 200);
    // 300 commands left: every fifth node's number and the first's is 41 boxes
    // and 101 digits (142); every second's would be 101 + 248.
    EXPECT_EQ(drawn.numberStep, 5);
    EXPECT_EQ(drawn.commands, 600 + 142);
    EXPECT_EQ(Queue().count, 100 + 742);
    for (int c = 100; c < Queue().count; ++c) {
        EXPECT_EQ(Queue().commands.As<DrawCommand>()[c].primitiveType, 5);
        EXPECT_EQ(Queue().commands.As<DrawCommand>()[c].vertexCount, 4);
    }
}

// ---------------------------------------------------------------------------
// The picture
// ---------------------------------------------------------------------------

// A path of eight nodes on a rising turn round the square, seen from above
// its south side: the curve, numbered markers with their views toward the
// square's middle, node 3 selected; from the last node the path comes back
// just under the camera, leaving the screen at its bottom edge, and on
// behind the camera, where nothing is drawn.
TEST_F(PathDrawingTest, PathOverTheWorld) {
    const float ground = hostsim::kGroundLevel;
    // Looking north and 30 degrees down from 25 up and 45 south of the square's middle.
    const double pitch = -30 * kPathPi / 180;
    const Vector3 forward{0, static_cast<float>(std::cos(pitch)), static_cast<float>(std::sin(pitch))};
    const Vector3 up{0, static_cast<float>(-std::sin(pitch)), static_cast<float>(std::cos(pitch))};
    SetHostCamera(HostCameraWithAxes({0, -45, ground + 25}, {1, 0, 0}, forward, up), 70);

    // Nodes on a circle of radius 18 round (0, 0), from the south-west round by
    // the north, rising 1.5 a node; the curve a circle through them, on to
    // behind the camera.
    std::vector<pxr::PathNode> nodes;
    std::vector<Vector3> curve;
    auto at = [&](double turn) {
        const double a = (-135 - 40 * turn) * kPathPi / 180;
        return Vector3{static_cast<float>(18 * std::cos(a)), static_cast<float>(18 * std::sin(a)),
                       static_cast<float>(ground + 3 + 1.5 * turn)};
    };
    for (int i = 0; i < 8; ++i) {
        const Vector3 p = at(i);
        // Looking at the middle of the square: yaw from +Y toward -p.
        const double yaw = std::atan2(p.x, -p.y) * 180 / kPathPi;
        nodes.push_back(NodeAt(p, yaw, -10));
    }
    for (int i = 0; i <= 7 * 60; ++i) curve.push_back(at(i / 60.0));
    // From the last node on to 2.5 under the camera and 15 behind it.
    const Vector3 last = at(7), away{-5, -60, ground + 27};
    for (int i = 1; i <= 100; ++i) {
        const float t = i / 100.0f;
        curve.push_back({last.x + (away.x - last.x) * t, last.y + (away.y - last.y) * t,
                         last.z + (away.z - last.z) * t});
    }

    PathDrawing drawing;
    PathCurve prepared;
    prepared.Prepare(curve.data(), curve.size());
    drawing.curve = &prepared;
    drawing.nodes = nodes.data();
    drawing.nodeCount = nodes.size();
    drawing.selected = 2;
    drawing.font = Font();
    const PathDrawn drawn = DrawPathInWorld(drawing);
    EXPECT_EQ(drawn.markers, 8);
    EXPECT_EQ(drawn.numbers, 8);
    EXPECT_TRUE(MatchesGolden(QueueOver(WorldPicture()), "path_over_the_world"));
}

}  // namespace

// The world's projection and clipping, with numbers worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "hostsim/hostsim.h"
#include "hostsim/render/renderer.h"
#include "world_view.h"

namespace {

// A host camera at (1, 2, 3) looking along +Y, level: the host keeps row 0
// pointing left, so it holds (-1, 0, 0).
Matrix LevelHostCamera() {
    Matrix m{};
    m.SetRow(0, {-1, 0, 0});
    m.SetRow(1, {0, 1, 0});
    m.SetRow(2, {0, 0, 1});
    m.SetRow(3, {1, 2, 3});
    return m;
}

}  // namespace

TEST(SandboxWorldView, ProjectsWithTheHostsLeftPointingRowZero) {
    // 90 degrees across 1000 pixels: tan 45 = 1, so 500 pixels per unit at distance 1.
    const sandbox::View view = sandbox::ViewFromHostCamera(LevelHostCamera(), 90, 1000, 600);
    EXPECT_NEAR(view.focal, 500, 1e-9);
    const sandbox::ViewPoint p = sandbox::ToView(view, {3, 12, 4});  // 2 right, 10 ahead, 1 up
    EXPECT_NEAR(p.x, 2, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
    EXPECT_NEAR(p.depth, 10, 1e-6);
    const sandbox::ScreenPoint s = sandbox::Project(view, p);
    EXPECT_NEAR(s.x, 500 + 500 * 2 / 10.0, 1e-3);  // right of the centre
    EXPECT_NEAR(s.y, 300 - 500 * 1 / 10.0, 1e-3);  // above it (y runs down)

    // 60 degrees: tan 30 = 0.57735, so 500 / 0.57735 = 866.03 pixels per unit.
    EXPECT_NEAR(sandbox::ViewFromHostCamera(LevelHostCamera(), 60, 1000, 600).focal, 866.0254, 1e-3);
    // A field of view the host cannot render with is drawn at the nearest it can.
    EXPECT_NEAR(sandbox::ViewFromHostCamera(LevelHostCamera(), 0, 1000, 600).focal,
                500 / std::tan(0.5 * 3.14159265358979 / 180), 1e-3);
    EXPECT_NEAR(sandbox::ViewFromHostCamera(LevelHostCamera(), NAN, 1000, 600).focal,
                500 / std::tan(35 * 3.14159265358979 / 180), 1e-3);
}

TEST(SandboxWorldView, ClipsAtTheNearPlane) {
    const sandbox::View view = sandbox::ViewFromHostCamera(LevelHostCamera(), 90, 1000, 600);
    // A thin triangle at eye height reaching behind the camera: depth -1.9 to 2.1.
    const std::vector<sandbox::ViewPoint> triangle = {{0, 0, -1.9}, {0.1, 0, 2.1}, {-0.1, 0, 2.1}};
    const std::vector<sandbox::ViewPoint> clipped = sandbox::ClipToView(view, triangle);
    ASSERT_EQ(clipped.size(), 4u);
    for (const auto& p : clipped) EXPECT_GE(p.depth, sandbox::kNearPlane - 1e-12);
    // The cut runs where depth = 0.1: half way along each edge from the back corner,
    // so at x = +-0.05 (within the sides' margin, which is +-0.12 at that depth).
    double xs[2] = {}, n = 0;
    for (const auto& p : clipped)
        if (std::fabs(p.depth - sandbox::kNearPlane) < 1e-9) xs[static_cast<int>(n++)] = p.x;
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(std::fabs(xs[0]), 0.05, 1e-9);
    EXPECT_NEAR(xs[0] + xs[1], 0, 1e-9);

    // Far beyond the right side: nothing left. Wholly behind the camera: nothing
    // left. Wholly in front and on screen: unchanged.
    EXPECT_TRUE(sandbox::ClipToView(view, {{10, 0, 5}, {11, 0, 5}, {10, 1, 5}}).empty());
    EXPECT_TRUE(sandbox::ClipToView(view, {{0, 0, -1}, {1, 0, -2}, {0, 1, -3}}).empty());
    EXPECT_EQ(sandbox::ClipToView(view, {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}).size(), 3u);
}

TEST(SandboxWorldView, NothingLeavesTheMarginAroundTheScreen) {
    hostsim::NewHost();
    Matrix camera = LevelHostCamera();
    camera.SetRow(3, {0, -40, hostsim::kGroundLevel + 3});
    const sandbox::View view = sandbox::ViewFromHostCamera(camera, 70, 640, 360);
    const sandbox::WorldTriangles triangles = sandbox::TriangulateWorld(view);
    ASSERT_GT(triangles.points.size(), 300u);
    ASSERT_EQ(triangles.points.size(), triangles.colours.size());
    for (const auto& p : triangles.points) {
        EXPECT_GE(p.x, -0.2 * 640 / 2 - 1);
        EXPECT_LE(p.x, 640 + 0.2 * 640 / 2 + 1);
        EXPECT_GE(p.y, -0.2 * 360 / 2 - 1);
        EXPECT_LE(p.y, 360 + 0.2 * 360 / 2 + 1);
    }
}

namespace {

bool Covers(const sandbox::ScreenPoint* t, float x, float y) {
    auto side = [&](const sandbox::ScreenPoint& a, const sandbox::ScreenPoint& b) {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    const float s0 = side(t[0], t[1]), s1 = side(t[1], t[2]), s2 = side(t[2], t[0]);
    return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
}

}  // namespace

TEST(SandboxWorldView, NearerThingsAreDrawnOverFartherOnes) {
    hostsim::HostConfig config;
    config.livingCharacters = 0;
    hostsim::NewHost(config);
    // A character 20 units ahead, with the tall building behind it 8 units further.
    hostsim::PlaceCharacter(1, {0, 50, hostsim::kGroundLevel + 1}, 0);
    Matrix camera = LevelHostCamera();
    camera.SetRow(3, {0, 30, hostsim::kGroundLevel + 1});
    const sandbox::View view = sandbox::ViewFromHostCamera(camera, 70, 640, 360);
    const sandbox::WorldTriangles triangles = sandbox::TriangulateWorld(view);
    int last = -1, covering = 0;
    for (size_t t = 0; t + 2 < triangles.points.size(); t += 3)
        if (Covers(&triangles.points[t], 320, 180)) {
            last = static_cast<int>(t);
            ++covering;
        }
    ASSERT_GE(covering, 2);  // the building and the character (the ground meets the horizon there)
    // The character's yellow back (220, 190, 60 lit by 0.55: 121, 105, 33), not the building's grey-blue.
    const sandbox::Colour c = triangles.colours[static_cast<size_t>(last)];
    EXPECT_EQ(c.r, 121);
    EXPECT_EQ(c.g, 105);
    EXPECT_EQ(c.b, 33);
}

namespace {

void DrawWorldUnder(SDL_Renderer* renderer, int width, int height, void*) {
    sandbox::DrawWorld(renderer, width, height);
}

}  // namespace

TEST(SandboxWorldView, TheQueueIsDrawnOverTheWorld) {
    hostsim::NewHost();
    DrawCommand quad{};
    quad.primitiveType = 5;
    quad.vertexCount = 4;
    quad.vertexAlpha = 1;
    quad.srcBlend = 5;
    quad.destBlend = 6;
    const float corners[4][2] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    for (int i = 0; i < 4; ++i) {
        quad.vertices[i].x = corners[i][0];
        quad.vertices[i].y = corners[i][1];
        quad.vertices[i].r = 255;
        quad.vertices[i].a = 255;
    }
    hostsim::QueueRenderer renderer(hostsim::QueueRenderer::Target::Headless, 320, 180);
    renderer.SetUnderlay(DrawWorldUnder, nullptr);
    renderer.DrawFrame(&quad, 1);
    const hostsim::Picture picture = renderer.ReadFrame();
    const uint8_t* inQuad = picture.At(30, 30);
    EXPECT_EQ(inQuad[0], 255);
    EXPECT_EQ(inQuad[1], 0);
    EXPECT_EQ(inQuad[2], 0);
    const uint8_t* sky = picture.At(100, 1);  // the host camera looks at the player, sky above
    EXPECT_EQ(sky[0], sandbox::kSkyColour.r);
    EXPECT_EQ(sky[1], sandbox::kSkyColour.g);
    EXPECT_EQ(sky[2], sandbox::kSkyColour.b);
}

// The projection the plug-in draws over the world with and the sandbox draws
// the world with: cutting lines to the view, and the field of view the host
// renders with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/view_projection.h"
#include "hostsim/hostsim.h"

namespace {

// Level at the origin looking along +Y, 90 degrees across 1000 x 600: focal 500,
// so with margin 1 the sides are |x| <= depth and |y| <= 0.6 depth.
projection::View WideView() {
    Matrix m{};
    m.SetRow(0, {-1, 0, 0});
    m.SetRow(1, {0, 1, 0});
    m.SetRow(2, {0, 0, 1});
    return projection::ViewFromHostCamera(m, 90, 1000, 600);
}

}  // namespace

TEST(ViewProjection, SegmentsAreCutToTheNearPlaneAndTheSides) {
    const projection::View view = WideView();
    ASSERT_NEAR(view.focal, 500, 1e-9);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        projection::ViewPoint a, b;
        bool kept;
        projection::ViewPoint keptA, keptB;
    };
    const Case cases[] = {
        {"in view: unchanged", {0.1, 0.2, 2}, {-0.5, 0, 3}, true, {0.1, 0.2, 2}, {-0.5, 0, 3}},
        {"behind: nothing", {0, 0, -1}, {0.1, 0, 0.05}, false, {}, {}},
        // Depth -0.9 to 1.1: depth 0.1 half way.
        {"through the near plane", {0.02, 0.01, -0.9}, {0.02, 0.01, 1.1}, true, {0.02, 0.01, 0.1}, {0.02, 0.01, 1.1}},
        {"and the other way", {0.02, 0.01, 1.1}, {0.02, 0.01, -0.9}, true, {0.02, 0.01, 1.1}, {0.02, 0.01, 0.1}},
        // Across the view at depth 2, from beyond the left side to beyond the right: x from -2 to 2.
        {"across both sides", {-5, 0, 2}, {5, 0, 2}, true, {-2, 0, 2}, {2, 0, 2}},
        // Up through the top and bottom at depth 5: |y| <= 3.
        {"through top and bottom", {0, -4, 5}, {0, 4, 5}, true, {0, -3, 5}, {0, 3, 5}},
        {"beyond the right side", {3, 0, 2}, {4, 0, 2.5}, false, {}, {}},
        // From (-1, 0.2 deep) to (1, 0.2 behind): it is in front until a quarter of
        // the way, and within the left side only from half way.
        {"beside the camera", {-1, 0, 0.2}, {1, 0, -0.2}, false, {}, {}},
        {"not a number", {nan, 0, 1}, {0, 0, 2}, false, {}, {}},
        {"not a number at the end", {0, 0, 1}, {0, 0, nan}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        projection::ViewPoint a = c.a, b = c.b;
        ASSERT_EQ(projection::ClipSegment(view, 1, a, b), c.kept);
        const projection::ViewPoint wantA = c.kept ? c.keptA : c.a, wantB = c.kept ? c.keptB : c.b;
        for (const auto& [got, want] : {std::pair{a, wantA}, std::pair{b, wantB}}) {
            if (std::isnan(want.x) || std::isnan(want.depth)) continue;  // left as it was
            EXPECT_NEAR(got.x, want.x, 1e-12);
            EXPECT_NEAR(got.y, want.y, 1e-12);
            EXPECT_NEAR(got.depth, want.depth, 1e-12);
        }
    }
    // A wider margin keeps more: at 1.2, x up to 2.4 at depth 2.
    projection::ViewPoint a{-5, 0, 2}, b{5, 0, 2};
    ASSERT_TRUE(projection::ClipSegment(view, 1.2, a, b));
    EXPECT_NEAR(a.x, -2.4, 1e-12);
    EXPECT_NEAR(b.x, 2.4, 1e-12);
}

// The field of view moves from "from" to "to" between the start and end
// times, as the simulated host renders it.
TEST(ViewProjection, FieldOfViewIsTheHostsOfThisMoment) {
    hostsim::NewHost();
    const HostTable& host = hostsim::Table();
    *host.HostCameraFovStartTime = 1000;
    *host.HostCameraFovEndTime = 2000;
    *host.HostCameraFovFrom = 70;
    *host.HostCameraFovTo = 40;
    const struct {
        uint32_t now;
        float fov;
    } cases[] = {{500, 70}, {1000, 70}, {1250, 62.5f}, {1500, 55}, {2000, 40}, {9000, 40}};
    for (const auto& c : cases) {
        *host.HostTimeMs = c.now;
        EXPECT_EQ(projection::HostFieldOfView(host), c.fov) << c.now;
        EXPECT_EQ(projection::HostFieldOfView(host), hostsim::CameraFieldOfView()) << c.now;
    }
    // No span: "to" at once.
    *host.HostCameraFovEndTime = 1000;
    *host.HostTimeMs = 500;
    EXPECT_EQ(projection::HostFieldOfView(host), 40);

    // The view takes it, with the camera matrix and the screen's size.
    *host.HostTimeMs = 9000;
    *host.HostScreenWidth = 800;
    *host.HostScreenHeight = 450;
    const projection::View view = projection::HostView(host);
    EXPECT_EQ(view.width, 800);
    EXPECT_EQ(view.height, 450);
    EXPECT_NEAR(view.focal, 400 / std::tan(20 * 3.14159265358979323846 / 180), 1e-9);
}

// The "Camera Path" window as the user sees it, with a few nodes, at the
// sizes of screen it must read well on; on the wide screen with a take, the
// line that says what was done last, and the path drawn in the world beside.
#include <tuple>

#include "golden.h"
#include "hostsim/render/renderer.h"
#include "path_fixture.h"

namespace {

class PathPicture : public PathTest {
protected:
    void DropFourNodes() {
        const float places[][3] = {{0, 0, 10}, {6, 4, 12}, {12, 3, 11}, {16, -4, 10}};
        for (const auto& p : places) {
            PutCamera(p[0], p[1], p[2], 0, 0, p[0] * 10);
            DropNode();
        }
    }
    void RecordATake() {
        Tap(vk::Insert);
        for (int i = 0; i < 40; ++i) {
            gCamera.position[1] += 0.2f;
            Frame(25);
        }
        Tap(vk::Insert);
    }
};

TEST_F(PathPicture, WindowWithNodesAndATake) {
    *hostsim::Table().HostScreenWidth = 1280;
    *hostsim::Table().HostScreenHeight = 720;
    Start();
    DropFourNodes();
    RecordATake();
    PutCamera(-20, -16, 18, -15, 0, -58);  // the path ahead, right of the window
    ShowPathWindow();
    gPath.selected = 1;
    PointAt(gPathWindow.window->x + 40, 1000);
    ASSERT_EQ(gPath.path.nodes.size(), 4u);
    ASSERT_EQ(gPathWindow.useTake->renderState, 1);
    EXPECT_TRUE(MatchesGolden(hostsim::RenderLastFrame(), "path_window_1280x720"));
}

TEST_F(PathPicture, WindowOnASmallScreen) {
    *hostsim::Table().HostScreenWidth = 640;
    *hostsim::Table().HostScreenHeight = 480;
    Start();
    DropFourNodes();
    ShowPathWindow();
    PointAt(gPathWindow.window->x + 40, 1000);
    EXPECT_TRUE(MatchesGolden(hostsim::RenderLastFrame(), "path_window_640x480"));
}

}  // namespace

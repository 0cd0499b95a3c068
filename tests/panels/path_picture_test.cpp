// The "Camera Path" window as the user sees it, with a few nodes, at the
// sizes of screen the window must read well on.
#include <tuple>

#include "golden.h"
#include "hostsim/render/renderer.h"
#include "path_fixture.h"

namespace {

class PathPicture : public PathTest {};

TEST_F(PathPicture, WindowWithNodes) {
    for (const auto& [width, height, golden] : {std::tuple{1280, 720, "path_window_1280x720"},
                                                 std::tuple{640, 480, "path_window_640x480"}}) {
        SCOPED_TRACE(golden);
        *hostsim::Table().HostScreenWidth = width;
        *hostsim::Table().HostScreenHeight = height;
        Start();
        const float places[][3] = {{0, 0, 10}, {6, 4, 12}, {12, 3, 11}, {16, -4, 10}};
        for (const auto& p : places) {
            PutCamera(p[0], p[1], p[2], 0, 0, p[0] * 10);
            DropNode();
        }
        ShowPathWindow();
        ClickPath(gPathWindow.list);  // a row in the middle of the box: none there, nothing changes
        PointAt(gPathWindow.window->x + 40, 1000);
        ASSERT_EQ(gPath.path.nodes.size(), 4u);
        EXPECT_TRUE(MatchesGolden(hostsim::RenderLastFrame(), golden));
        ResetPluginGlobals();
        hostsim::NewHost(Config());
    }
}

}  // namespace

// The path window driven as a user drives it: its keys, its buttons, the
// free camera flown between nodes.
#pragma once

#include <string>

#include "animation/animation.h"
#include "camera/camera_state.h"
#include "hostsim/hostsim.h"
#include "panel_fixture.h"
#include "path/path_editor.h"
#include "path/path_playback.h"
#include "path/path_take.h"
#include "path/path_window.h"
#include "settings/settings.h"

namespace vk {
inline constexpr int Num1 = 97, Num3 = 99, Insert = 45;
}

class PathTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        hostsim::SetWorldMoves(false);
    }
    // Free-camera mode on with the panels built, the path window hidden.
    void Start() { StartWithPanels(); }
    void ShowPathWindow() {
        if (!gPanels.pathShown) Tap(vk::Num1);
    }
    void ClickPath(const GUIElement* element) { ClickInWindow(gPathWindow.window, element); }
    // The free camera put at a pose of its own, as flying there would.
    void PutCamera(float x, float y, float z, float pitch, float roll, float yaw, float fov = 70) {
        gCamera.position[0] = x;
        gCamera.position[1] = y;
        gCamera.position[2] = z;
        gCamera.angles[0] = pitch;
        gCamera.angles[1] = roll;
        gCamera.angles[2] = yaw;
        gSettings.Zoom = fov;
        Frame();
    }
    // A node dropped with the node key where the camera is.
    void DropNode() { Tap(vk::Num3); }
    const Matrix& HostPose() const { return *hostsim::Table().HostCameraMatrix; }
    std::string AnimationFile(const std::string& name) const {
        return (game_.Path() / "CLEO" / "Pelorix" / name).string();
    }
};

/*
 * Turns a path node into a world pose, reads a node off the free camera, and moves the camera to a
 * pose. The matrix carries the position in row 3. The field of view travels apart from it, through
 * gSettings.Zoom.
 */
#include "path/path_pose.h"

#include "camera/attachment.h"
#include "camera/camera_state.h"
#include "common/host_table.h"
#include "panels/panels.h"
#include "settings/settings.h"

Matrix PoseOfNode(const pxr::PathNode& node) {
    Matrix pose{};
    Host().HostMatrixSetRotationFromQuat(&pose, &node.rotation);
    pose.SetRow(3, node.position);
    return pose;
}

pxr::PathNode NodeAtCamera() {
    pxr::PathNode node{};
    node.position = gCamera.matrix.Row(3);
    node.rotation = pxr::RotationOfPose(gCamera.matrix);
    node.fov = gSettings.Zoom;
    return node;
}

void PutCameraAt(const Matrix& pose, float fov) {
    if (!gCamera.attachedCharacter.IsNull()) {
        Detach();
        if (GUIButton* attach = gPanels.buttons[kAttachToPedButton]) attach->SetText("Off");
    }
    AnglesFromMatrix(pose, gCamera.angles);
    SetCameraPosition(pose.Row(3));
    gCamera.forwardSpeed = 0;
    gCamera.verticalSpeed = 0;
    // Set directly as well, so that NodeAtCamera and the playback's composing read the new pose at
    // once.
    gCamera.matrix = pose;
    gSettings.Zoom = fov;
}

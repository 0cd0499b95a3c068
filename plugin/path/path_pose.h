// The free camera's pose as a path node, and back: what "Add", "Update" and
// "Go to" exchange with the camera, and the pose a playback starts from.
#pragma once

#include "common/host_records.h"
#include "shaping/camera_path.h"

// The node's pose: its rotation as the host makes it (as playback makes a
// key's), its position.
Matrix PoseOfNode(const pxr::PathNode& node);

// A node where the camera is: the pose it hands the host this frame (with
// roll, shake and jiggle as they are) and the field of view it zooms to.
// Seconds and hold are left 0 for the caller.
pxr::PathNode NodeAtCamera();

// Puts the free camera at the pose (position and angles, roll included) and
// zooms it to `fov`. A camera that follows a character lets go of it first:
// the pose is in the world.
void PutCameraAt(const Matrix& pose, float fov);

// Field of view, hand-held jiggle and shake, applied to this frame's pose.
#pragma once

// Zoom keys change the field of view; the host's field-of-view group is
// written every frame.
void UpdateZoom();
// The host's jiggle rotation, applied in the camera's own frame first.
void UpdateJiggle();
// A random offset of the position, Shake/100 units at most per axis.
void UpdateShake();

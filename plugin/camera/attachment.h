// Following a character of the host: the camera's pose is kept relative to it.
#pragma once

// Carries this frame's pose along with the followed character.
void UpdateAttachment();
// Starts following the player, keeping the pose the camera has now.
void AttachToPlayer();
// Stops following; the camera goes on from the last pose the host got.
void Detach();
// Re-expresses the pose after AttachRotation changed while following.
void RebaseAttachment();
// Steps to the previous or next valid character of the pool.
void SelectPreviousCharacter();
void SelectNextCharacter();

// Flying the free camera: look rotation, the direction of travel and the
// speeds, each ramping with its own acceleration.
#pragma once

// Turns the view with the mouse or the look keys, then rebuilds the rotation.
void UpdateLookRotation();
// Works out where the movement keys ask to go: turn toward it, or brake.
void UpdateMoveDirection();
// Turns the travel heading toward the keys' direction at the Rotation rate.
void TurnHeading();
// Speeds up or down and moves the camera along its heading and world Z.
void UpdateMovement();

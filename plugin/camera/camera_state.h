// The free camera's state and the small set of angle and matrix operations
// that flight, effects, attachment, saved positions and playback share.
//
// Angles are degrees: [0] pitch, [1] roll, [2] yaw. Yaw 0 looks along +Y and
// grows counter-clockwise seen from above; pitch grows upward.
#pragma once

#include <cstdint>

#include "common/host_records.h"

struct CameraState {
    float yawRate;        // keyboard look, degrees per second
    float pitchRate;
    float angles[3];      // pitch, roll, yaw; relative to the character while attached
    float position[3];    // world position, or the offset from the character
    float targetHeading;  // the heading the held movement keys ask for
    float heading;        // heading of horizontal travel; not kept within 0-360
    bool moving;          // a horizontal movement key is held this frame
    bool wasMoving;
    bool braking;         // the keys ask for the opposite way: slow down first
    float forwardSpeed;   // along heading, 0 or more
    float verticalSpeed;  // along world Z
    HostAddr attachedCharacter;  // the CharacterRecord followed, or null
    Matrix headingMatrix;  // rotation by heading about Z, position row = position
    Matrix matrix;         // the pose being built this frame
};

extern CameraState gCamera;

// A per-second quantity as this frame's share: v * frameDeltaMs / 1000.
float ScaleByFrameTime(float v);

// Into 0..360 inclusive: 360 stays 360.
float NormalizeAngle(float a);

// Degrees of the vector (x, y), measured so that +Y is 0 and +X is -90.
float AngleFromComponents(float x, float y);

// Pitch, roll and yaw read back from a pose. A level camera reads pitch 360.
void AnglesFromMatrix(const Matrix& m, float out[3]);

// Rows 0-2 of m from pitch, roll and yaw in degrees; m's position stays.
void SetRotationFromAngles(Matrix& m, float pitch, float roll, float yaw);
void SetRotationFromAngles(Matrix& m, const float angles[3]);

// m's position and heading, with no pitch or roll: the frame a level move is
// seen from. A view straight up or down takes its heading from the top of
// the picture.
Matrix LevelFrame(const Matrix& m);

// out's rotation = B's rotation applied first, then A's. Only the nine
// rotation elements of out are written; out may be A or B.
void MultiplyRotation(const Matrix& a, const Matrix& b, Matrix& out);

// out = in.x*row0 + in.y*row1 + in.z*row2 + row3.
Vector3 TransformPoint(const Matrix& m, const Vector3& in);

// The world point p in m's frame: TransformPoint(m, WorldToLocal(m, p)) == p.
Vector3 WorldToLocal(const Matrix& m, const Vector3& p);

// rand() spread over lo..hi.
float RandomInRange(float lo, float hi);

// Hands the pose to the host, whose row 0 points the other way.
void WriteCameraToHost();

// The position of CameraState as a vector, and back.
Vector3 CameraPosition();
void SetCameraPosition(const Vector3& p);

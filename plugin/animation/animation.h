// Camera animations in memory: tracks of rotation, position and field-of-view
// keys, loaded whole from a .pxr file.
#pragma once

#include <cstdint>

#include "common/host_records.h"

// Key records have exactly the layout of their file records, so each key array
// is the file's bytes in order.
struct RotationKey {
    float time;  // 1/30 s from the start of the track
    HostQuat rotation;
};
struct PositionKey {
    float time;
    float x, y, z;  // along the free camera's right, forward and up
};
struct FovKey {
    float time;
    float fov;  // degrees
};
static_assert(sizeof(RotationKey) == 20);
static_assert(sizeof(PositionKey) == 16);
static_assert(sizeof(FovKey) == 8);

inline constexpr int kTrackNameMax = 30;

// A count is never negative: a list whose count in the file is negative loads
// empty (count 0, null array). Key times are as the file has them; the loader
// does not check that they rise (`pxr validate` does).
struct AnimationTrack {
    char name[kTrackNameMax + 1];  // always terminated
    int32_t rotationCount;
    RotationKey* rotationKeys;
    int32_t positionCount;
    PositionKey* positionKeys;
    int32_t fovCount;
    FovKey* fovKeys;
};

inline constexpr int kAnimationFileNameMax = 255;

struct Animation {
    char fileName[kAnimationFileNameMax + 1];  // as asked for, also when loading failed
    int32_t trackCount;  // -1: not an animation file
    AnimationTrack* tracks;
};

// The animation folder ("<game dir>\CLEO\Pelorix\"), rebuilt by the reset
// callback; empty until the first reset, file names are then used as they are.
inline constexpr int kAnimationFolderSize = 500;
extern char gAnimationFolder[kAnimationFolderSize];

// Loads the file named fileName in the animation folder. Always yields an
// object; a track count of -1 marks a file that could not be loaded.
Animation* LoadAnimation(const char* fileName);

// Releases the animation, its tracks and their keys. Null is allowed.
void FreeAnimation(Animation* animation);

// Track i, or null when i is out of range.
AnimationTrack* GetTrack(Animation* animation, int index);

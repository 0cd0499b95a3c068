// A track of the tool's as the plug-in's Animation, for running the plug-in's
// own playback on it (plot's samples, preview's frames) without a copy.
#pragma once

#include <cstdint>
#include <cstdio>

#include "animation/animation.h"
#include "pxr_format.h"

namespace pxr {

// An in-memory animation whose one track points into `track`'s key lists.
struct BorrowedAnimation {
    AnimationTrack table[1]{};
    Animation animation{};

    explicit BorrowedAnimation(const Track& track) {
        AnimationTrack& t = table[0];
        std::snprintf(t.name, sizeof t.name, "%s", track.name.c_str());
        t.rotationCount = static_cast<int32_t>(track.rotation.size());
        t.rotationKeys = const_cast<RotationKey*>(track.rotation.data());
        t.positionCount = static_cast<int32_t>(track.position.size());
        t.positionKeys = const_cast<PositionKey*>(track.position.data());
        t.fovCount = static_cast<int32_t>(track.fov.size());
        t.fovKeys = const_cast<FovKey*>(track.fov.data());
        animation.trackCount = 1;
        animation.tracks = table;
    }
};

}  // namespace pxr

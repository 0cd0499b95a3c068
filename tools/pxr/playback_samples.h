// A track as the plug-in plays it: its pose and field of view sampled by the
// plug-in's own playback code on the simulated host, so that a plot shows what
// the camera will do and never a second opinion of it.
#pragma once

#include <optional>
#include <vector>

#include "common/host_records.h"
#include "pxr_format.h"

namespace pxr {

struct PlaybackSample {
    float time;                // 1/30 s from the start of the track
    Vector3 position;          // the pose's position row: right, forward, up
    Vector3 forward;           // the pose's forward row: where the camera looks
    Vector3 right;             // the pose's right row: level when the camera does not roll
    std::optional<float> fov;  // none where playback leaves the zoom's value
};

// The track evaluated from its start to its end at `steps` + 1 evenly spaced
// progress values, at the time of every key that playback reaches and at
// `alsoAt` (times in 1/30 s), in rising time, one playback carried through them
// all (a position after the last position key holds, as it does while
// playing). The track must have rotation keys and a finite duration of 0 or
// more.
std::vector<PlaybackSample> SamplePlayback(const Track& track, int steps, const std::vector<float>& alsoAt = {});

}  // namespace pxr

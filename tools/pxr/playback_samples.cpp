/*
 * Samples a track by running AnimationPlayback on a newly set up simulated host. Progresses builds
 * a sorted list of progress values without duplicates, and SamplePlayback takes one playback
 * object through it, copying rows of the pose after each Evaluate. The field of view comes back
 * another way, through the host table's HostCameraFovFrom, so that slot is marked before each
 * evaluation and looked at afterwards.
 */
#include "playback_samples.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "borrowed_animation.h"
#include "animation/animation.h"
#include "animation/playback.h"
#include "hostsim/hostsim.h"

namespace pxr {

namespace {

// Progress values from 0 to 1: even steps and the key times playback reaches.
std::vector<float> Progresses(const Track& track, float duration, int steps, const std::vector<float>& alsoAt) {
    std::vector<float> progress;
    for (int i = 0; i <= steps; ++i) progress.push_back(static_cast<float>(double(i) / steps));
    if (duration > 0) {
        const auto addKeyTime = [&](float time) {
            // A time past the duration would give a progress above 1 and is dropped: with a
            // duration of 60, a key at 45 gives 0.75 and one at 75 gives nothing.
            if (time >= 0 && time <= duration) progress.push_back(time / duration);
        };
        for (const RotationKey& k : track.rotation) addKeyTime(k.time);
        for (const PositionKey& k : track.position) addKeyTime(k.time);
        for (const FovKey& k : track.fov) addKeyTime(k.time);
        for (const float time : alsoAt) addKeyTime(time);
    }
    std::sort(progress.begin(), progress.end());
    // unique removes only neighbouring equals, so it relies on the sort before it.
    progress.erase(std::unique(progress.begin(), progress.end()), progress.end());
    return progress;
}

}  // namespace

std::vector<PlaybackSample> SamplePlayback(const Track& track, int steps, const std::vector<float>& alsoAt) {
    hostsim::HostConfig config;
    config.livingCharacters = 0;
    config.worldMoves = false;
    config.hostAssetDirectory = "";  // nothing of the host's files is needed
    hostsim::NewHost(config);

    BorrowedAnimation borrowed(track);
    AnimationPlayback playback(&borrowed.animation, 0);
    const HostTable& host = hostsim::Table();
    constexpr float kNotWritten = std::numeric_limits<float>::quiet_NaN();

    std::vector<PlaybackSample> samples;
    for (const float progress : Progresses(track, playback.duration, steps, alsoAt)) {
        playback.progress = progress;
        *host.HostCameraFovFrom = kNotWritten;
        playback.Evaluate();
        PlaybackSample sample{playback.duration * progress, playback.pose.Row(3), playback.pose.Row(1), playback.pose.Row(0),
                              std::nullopt};
        // NaN still in the slot means that Evaluate did not write it.
        if (!std::isnan(*host.HostCameraFovFrom)) sample.fov = *host.HostCameraFovFrom;
        samples.push_back(sample);
    }
    return samples;
}

}  // namespace pxr

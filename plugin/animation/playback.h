// Playing one track of a loaded animation along the free camera: the track's
// rotation and position are composed onto the pose in the camera's own frame.
#pragma once

#include <cstdint>

#include "animation/animation.h"
#include "common/host_records.h"

struct AnimationPlayback {
    Animation* animation;   // not owned; outlives the playback
    AnimationTrack* track;
    uint8_t paused;         // 1 paused, 0 running
    float progress;         // 0..1; the "Progress" slider reads and writes it
    uint32_t lastUpdate;    // HostTimeMs at the last advance
    float duration;         // time of the last rotation key, 1/30 s
    Matrix pose;            // the track at the current progress
    int keyHint[3];         // where the last evaluation found its rotation, position and fov keys

    // Starts at progress 0, running; the panel pauses it at once. A track
    // without rotation keys gets duration 0 and ends on its first advance.
    AnimationPlayback(Animation* anim, int trackIndex);

    // Moves the progress by the time since the last advance and evaluates;
    // false on the frame it passes the end.
    bool Advance();

    // The pose and field of view at the current progress.
    void Evaluate();

    // Run time in milliseconds: trunc(duration / 0.03).
    double RunTimeMs() const;
};

// The current playback, or null.
extern AnimationPlayback* gPlayback;

// Per active frame, before the pose goes to the host.
void UpdateAnimationPlayback();

// The track's pose composed onto the free camera's pose `camera`: in its
// frame, or with `level` in its LevelFrame (position and heading only).
void ComposeTrackPose(Matrix& camera, const Matrix& trackPose, bool level);

// Playing the path (or the take) along the free camera: the camera goes to
// the first pose, an optional countdown runs, then the track plays level
// from there, composed each frame onto the free camera's position and
// heading as the load window's playback composes a track; flying while it
// plays moves it along.
#pragma once

#include <cstdint>
#include <optional>

#include "animation/animation.h"
#include "animation/playback.h"

enum class PathPlayState {
    kStopped,    // the camera is the user's
    kCountdown,  // at the first pose, waiting
    kPlaying,    // the views and the cursor hidden
    kPaused,     // held at a point of the track, the window shown
};

inline constexpr float kMostCountdownSeconds = 5;

struct PathPlayer {
    PathPlayState state = PathPlayState::kStopped;
    bool loop = false;
    bool playTake = false;         // the take, not the path
    float countdownSeconds = 0;
    uint32_t countdownEndMs = 0;
    // The playing track's keys, borrowed from the path or the take, which
    // stop the playback before they change.
    AnimationTrack track{};
    Animation animation{};
    std::optional<AnimationPlayback> playback;
};

extern PathPlayer gPathPlayer;

// The Play button: the countdown, then from the start when stopped or at the
// end, or on from where it is when paused. False, with the reason in the
// editor's message, when there is nothing to play.
bool PlayPath();
// Holds the playback where it is and shows the window (the window's key
// while it plays).
void PausePath();
// Ends the playback; the free camera stays where it was put (the first pose,
// or wherever it was flown since).
void StopPathPlayback();
// Puts the playback at `seconds` of the track, paused; starts one, paused at
// the first pose, when there is none.
void ScrubPath(float seconds);

// Counting down or playing: the views and the cursor are hidden.
bool IsPathPlaying();
// Not stopped: the path's pose is on the camera.
bool PathPlaybackOwnsCamera();
// Where the playback is, and the playing track's length, in seconds.
float PathPlaySeconds();
float PathPlayLength();
// The whole seconds left to count down, 0 when not counting down.
int PathCountdownLeft();

// Per frame of free-camera mode, after the load window's playback, before
// the pose goes to the host.
void UpdatePathPlayback();

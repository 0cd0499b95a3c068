#include "path/path_playback.h"

#include <cmath>

#include "camera/camera_state.h"
#include "common/host_table.h"
#include "panels/panels.h"
#include "path/path_editor.h"
#include "path/path_pose.h"
#include "path/path_take.h"
#include "settings/settings.h"

PathPlayer gPathPlayer;

namespace {

uint32_t Now() { return *Host().HostTimeMs; }

// What a playback plays, and from where.
struct PlaySource {
    const pxr::Track* track = nullptr;
    Matrix startPose{};
    float startFov = 0;
};

PlaySource PathSource() {
    const pxr::ResolvedPath& resolved = ResolvedPathNow();
    if (!resolved.ok) {
        gPath.message = resolved.error;
        return {};
    }
    const pxr::PathNode& first = gPath.path.nodes.front();
    return {&resolved.track, PoseOfNode(first), first.fov};
}

PlaySource TakeSource() {
    const pxr::Track* track = TakeTrackNow();
    if (track == nullptr) {
        gPath.message = "No take to play: record one first";
        return {};
    }
    return {track, gTake.startPose, gTake.startFov};
}

// The track's keys lent to a playback, in the loader's records
// (animation.h), which describe them without a copy.
template <class Key>
Key* Keys(const std::vector<Key>& keys) {
    return keys.empty() ? nullptr : const_cast<Key*>(keys.data());
}

void LendTrack(const pxr::Track& track) {
    PathPlayer& p = gPathPlayer;
    p.track = {};
    track.name.copy(p.track.name, kTrackNameMax);  // the rest stays zero
    p.track.rotationCount = static_cast<int32_t>(track.rotation.size());
    p.track.rotationKeys = Keys(track.rotation);
    p.track.positionCount = static_cast<int32_t>(track.position.size());
    p.track.positionKeys = Keys(track.position);
    p.track.fovCount = static_cast<int32_t>(track.fov.size());
    p.track.fovKeys = Keys(track.fov);
    p.animation = {};
    p.animation.trackCount = 1;
    p.animation.tracks = &p.track;
}

// A new playback, paused at the first pose, the free camera put there so
// that the track, composed level, starts where its first node was.
bool StartPaused() {
    const PlaySource source = gPathPlayer.playTake ? TakeSource() : PathSource();
    if (source.track == nullptr) return false;
    LendTrack(*source.track);
    gPathPlayer.playback.emplace(&gPathPlayer.animation, 0);
    gPathPlayer.playback->paused = 1;
    gPathPlayer.state = PathPlayState::kPaused;
    PutCameraAt(source.startPose, source.startFov);
    return true;
}

// The picture is the path's alone while it plays.
void HideViews() {
    PanelState& p = gPanels;
    p.pathShown = false;
    p.animationShown = false;
    if (p.settingsShown) {
        p.settingsShown = false;
        SaveSettings();  // as hiding it with its key does
    }
}

void BeginCountdown() {
    PathPlayer& p = gPathPlayer;
    const float seconds = std::fmin(std::fmax(p.countdownSeconds, 0.0f), kMostCountdownSeconds);
    p.countdownEndMs = Now() + static_cast<uint32_t>(std::lround(seconds * 1000));
    p.playback->paused = 1;
    p.state = PathPlayState::kCountdown;
    HideViews();
}

void EndCountdown() {
    PathPlayer& p = gPathPlayer;
    if (static_cast<int32_t>(Now() - p.countdownEndMs) < 0) return;
    p.state = PathPlayState::kPlaying;
    p.playback->paused = 0;
    // The track starts when the countdown ended, not at this frame.
    p.playback->lastUpdate = p.countdownEndMs;
}

// Past the end: round again, or held at the end with the window back.
void ReachEnd() {
    PathPlayer& p = gPathPlayer;
    if (p.loop && p.playback->RunTimeMs() > 0) {
        p.playback->progress = 0;
        p.playback->Evaluate();
        return;
    }
    p.playback->paused = 1;
    p.state = PathPlayState::kPaused;
    gPanels.pathShown = true;
}

}  // namespace

bool PlayPath() {
    PathPlayer& p = gPathPlayer;
    // One playback at a time: a track running in the animation windows waits.
    if (gPlayback != nullptr && !gPlayback->paused) {
        gPlayback->paused = 1;
        if (gPanels.playButton != nullptr) gPanels.playButton->SetText("Play");
    }
    const bool goOn = p.state == PathPlayState::kPaused && p.playback->progress < 1;
    if (!goOn) {
        StopPathPlayback();
        if (!StartPaused()) return false;
    }
    BeginCountdown();
    return true;
}

void PausePath() {
    PathPlayer& p = gPathPlayer;
    if (!IsPathPlaying()) return;
    p.state = PathPlayState::kPaused;
    p.playback->paused = 1;
    gPanels.pathShown = true;
}

void StopPathPlayback() {
    gPathPlayer.state = PathPlayState::kStopped;
    gPathPlayer.playback.reset();
}

void ScrubPath(float seconds) {
    PathPlayer& p = gPathPlayer;
    if (p.state == PathPlayState::kStopped && !StartPaused()) return;
    const double ms = p.playback->RunTimeMs();
    p.playback->progress = ms > 0 ? static_cast<float>(std::fmin(std::fmax(seconds * 1000 / ms, 0.0), 1.0)) : 1;
    p.playback->paused = 1;
    p.state = PathPlayState::kPaused;
}

bool IsPathPlaying() {
    return gPathPlayer.state == PathPlayState::kCountdown || gPathPlayer.state == PathPlayState::kPlaying;
}

bool PathPlaybackOwnsCamera() { return gPathPlayer.state != PathPlayState::kStopped; }

float PathPlayLength() {
    const auto& p = gPathPlayer.playback;
    return p ? static_cast<float>(p->RunTimeMs() / 1000) : 0;
}

float PathPlaySeconds() {
    const auto& p = gPathPlayer.playback;
    return p ? p->progress * PathPlayLength() : 0;
}

int PathCountdownLeft() {
    if (gPathPlayer.state != PathPlayState::kCountdown) return 0;
    const auto left = static_cast<int32_t>(gPathPlayer.countdownEndMs - Now());
    return left <= 0 ? 0 : (left + 999) / 1000;
}

void UpdatePathPlayback() {
    PathPlayer& p = gPathPlayer;
    if (p.state == PathPlayState::kStopped) return;
    if (p.state == PathPlayState::kCountdown) EndCountdown();
    if (!p.playback->Advance() && p.state == PathPlayState::kPlaying) ReachEnd();
    ComposeTrackPose(gCamera.matrix, p.playback->pose, true);
}

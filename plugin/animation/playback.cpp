#include "animation/playback.h"

#include <cmath>

#include "animation/key_search.h"
#include "camera/camera_state.h"
#include "common/host_table.h"
#include "panels/panel_state.h"
#include "settings/keys.h"
#include "settings/settings.h"

AnimationPlayback* gPlayback = nullptr;

namespace {

// The keys either side of t: `index` is the first key at or after t.
struct KeySpan {
    int index;  // count when t lies after the last key
    float fraction;  // of the way from key index-1 to key index
};

// True when t lies in (time of key i-1, time of key i], as it always does for
// rising times. Keys out of order (a damaged file) fail it and then key i is
// taken as it is, never a share that is negative, infinite or not a number.
template <class Key>
bool Between(const Key* keys, int i, float t) {
    return keys[i].time - keys[i - 1].time > 0 && t > keys[i - 1].time && t <= keys[i].time;
}

// The share of the way from key i-1 to key i at time t.
template <class Key>
float ShareBetween(const Key* keys, int i, float t) {
    if (!Between(keys, i, t)) return 1.0f;
    return (t - keys[i - 1].time) / (keys[i].time - keys[i - 1].time);
}

template <class Key>
KeySpan FindSpan(const Key* keys, int count, float t, int& hint) {
    const int i = hint = FindFirstKeyNotBelowFrom(keys, count, t, hint);
    if (i <= 0 || i >= count) return {i, 0.0f};
    return {i, ShareBetween(keys, i, t)};
}

Matrix IdentityPose() {
    Matrix m{};
    m.At(0, 0) = m.At(1, 1) = m.At(2, 2) = 1.0f;
    return m;
}

}  // namespace

AnimationPlayback::AnimationPlayback(Animation* anim, int trackIndex)
    : animation(anim),
      track(GetTrack(anim, trackIndex)),
      paused(0),
      progress(0.0f),
      lastUpdate(*Host().HostTimeMs),
      duration(0.0f),
      pose(IdentityPose()),
      keyHint{0, 0, 0} {
    if (track != nullptr && track->rotationCount > 0) duration = track->rotationKeys[track->rotationCount - 1].time;
}

double AnimationPlayback::RunTimeMs() const { return std::trunc(static_cast<double>(duration) / 0.03); }

bool AnimationPlayback::Advance() {
    const uint32_t now = *Host().HostTimeMs;
    if (!paused) {
        const auto elapsed = static_cast<int32_t>(now - lastUpdate);
        progress = static_cast<float>(progress + elapsed / RunTimeMs());
    }
    const bool inside = progress <= 1.0f;  // false for NaN too
    if (!inside) progress = 1.0f;
    Evaluate();
    lastUpdate = now;
    return inside;
}

void AnimationPlayback::Evaluate() {
    if (track == nullptr) return;
    const HostTable& host = Host();
    const float t = duration * progress;

    if (track->rotationCount > 0) {
        const RotationKey* keys = track->rotationKeys;
        const auto span = FindSpan(keys, track->rotationCount, t, keyHint[0]);
        if (span.index < track->rotationCount) {
            HostQuat q = keys[span.index].rotation;
            if (span.index > 0)
                host.HostQuatSlerp(&q, &keys[span.index - 1].rotation, &keys[span.index].rotation, span.fraction);
            host.HostMatrixSetRotationFromQuat(&pose, &q);
        }
    }

    if (track->positionCount > 0) {
        const PositionKey* keys = track->positionKeys;
        const auto span = FindSpan(keys, track->positionCount, t, keyHint[1]);
        if (span.index < track->positionCount) {  // after the last key the row keeps its value
            const PositionKey& b = keys[span.index];
            if (span.index == 0) {
                pose.SetRow(3, {b.x, b.y, b.z});
            } else {
                const PositionKey& a = keys[span.index - 1];
                const float f = span.fraction;
                pose.SetRow(3, {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f});
            }
        }
    }

    if (track->fovCount > 0) {
        const FovKey* keys = track->fovKeys;
        const int i = keyHint[2] = FindFirstKeyNotBelowFrom(keys, track->fovCount, t, keyHint[2]);
        if (i < track->fovCount) {  // after the last key the zoom's value stays
            float fov = keys[i].fov;
            if (i > 0) {
                const FovKey& a = keys[i - 1];
                if (Between(keys, i, t)) fov = a.fov + (keys[i].fov - a.fov) * (t - a.time) / (keys[i].time - a.time);
            }
            *host.HostCameraFovFrom = fov;
            *host.HostCameraFovTo = fov;
        }
    }
}

void ComposeTrackPose(Matrix& camera, const Matrix& trackPose, bool level) {
    if (level) camera = LevelFrame(camera);
    const Vector3 position = TransformPoint(camera, trackPose.Row(3));
    MultiplyRotation(camera, trackPose, camera);
    camera.SetRow(3, position);
}

void UpdateAnimationPlayback() {
    AnimationPlayback* playback = gPlayback;
    if (playback == nullptr) return;

    GUIButton* playButton = gPanels.playButton;
    GUISlider* progressSlider = gPanels.progressSlider;
    // The Play key resumes; it never pauses.
    if (IsKeyPressed(gSettings.Play)) {
        if (playButton != nullptr) playButton->SetText("Pause");
        playback->paused = 0;
    }

    const bool running = playback->Advance();
    if (!running) {  // ended: stays at progress 1
        if (progressSlider != nullptr) progressSlider->SetValue(1);
        if (playButton != nullptr) playButton->SetText("Play");
        playback->paused = 1;
    }

    ComposeTrackPose(gCamera.matrix, playback->pose, gSettings.LevelPlayback);
    if (running && !playback->paused && progressSlider != nullptr) progressSlider->SetValue(playback->progress);
}

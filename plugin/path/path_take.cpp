#include "path/path_take.h"

#include <algorithm>
#include <cmath>

#include "camera/camera_state.h"
#include "common/host_table.h"
#include "common/number_text.h"
#include "path/path_editor.h"
#include "path/path_playback.h"
#include "path/path_pose.h"
#include "shaping/camera_path.h"

PathTake gTake;

namespace {

constexpr size_t kMostTakeKeys = static_cast<size_t>(pxr::kLongestPath * kTakeKeysPerSecond) + 1;
constexpr size_t kKeysPerTenth = 3;
// A minute: the keys rarely move while recording.
constexpr size_t kKeysReservedAtStart = static_cast<size_t>(60 * kTakeKeysPerSecond);

TakePose PoseNow() {
    const HostTable& host = Host();
    return {gCamera.matrix.Row(3), pxr::RotationOfPose(gCamera.matrix), *host.HostCameraFovTo};
}

// The pose `f` of the way from a to b, as playback blends two keys.
TakePose Blend(const TakePose& a, const TakePose& b, float f) {
    TakePose out;
    out.position = {a.position.x + (b.position.x - a.position.x) * f,
                    a.position.y + (b.position.y - a.position.y) * f,
                    a.position.z + (b.position.z - a.position.z) * f};
    Host().HostQuatSlerp(&out.rotation, &a.rotation, &b.rotation, f);
    out.fov = a.fov + (b.fov - a.fov) * f;
    return out;
}

double KeyMs(size_t k) { return static_cast<double>(k) * 1000 / kTakeKeysPerSecond; }

// A playback of the take ends with it; one of the path goes on (a take may
// record it).
void TakeChanged() {
    if (gPathPlayer.playTake) StopPathPlayback();
    gTake.trackCurrent = false;
    ++gTake.revision;
}

void StartTake() {
    PathTake& t = gTake;
    t.keys.clear();
    t.keys.reserve(kKeysReservedAtStart);
    t.recording = true;
    t.startMs = t.lastMs = *Host().HostTimeMs;
    t.last = PoseNow();
    t.keys.push_back(t.last);
    t.trimStart = t.trimEnd = 0;
    gPath.message = "Recording a take";
    TakeChanged();
}

void EndTake() {
    gTake.recording = false;
    char seconds[24];
    WriteFloatFixed2(TakeSeconds(), seconds, sizeof seconds);
    gPath.message = std::string("A take of ") + seconds + " s";
    TakeChanged();
}

// ---------------------------------------------------------------------------
// The kept keys as a track
// ---------------------------------------------------------------------------

Matrix PoseOf(const TakePose& key) {
    pxr::PathNode node{};
    node.position = key.position;
    node.rotation = key.rotation;
    return PoseOfNode(node);
}

// The level frame of the first kept pose, as a path's first node gives its own.
Matrix LevelOrigin(const TakePose& first) {
    pxr::CameraPath one;
    pxr::PathNode node{};
    node.position = first.position;
    node.rotation = first.rotation;
    node.fov = first.fov;
    one.nodes.push_back(node);
    return pxr::PathOrigin(one);
}

// The rotation of `pose` seen from `origin`: origin's turn undone first.
HostQuat RotationIn(const Matrix& origin, const Matrix& pose) {
    Matrix undo{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) undo.At(i, j) = origin.At(j, i);
    Matrix local{};
    MultiplyRotation(undo, pose, local);
    return pxr::RotationOfPose(local);
}

void MakeTrack(size_t first, size_t last) {
    PathTake& t = gTake;
    const Matrix origin = LevelOrigin(t.keys[first]);
    t.track = {};
    t.track.name = "take";
    for (size_t k = first; k <= last; ++k) {
        const auto time = static_cast<float>(k - first);
        const Vector3 p = WorldToLocal(origin, t.keys[k].position);
        t.track.rotation.push_back({time, RotationIn(origin, PoseOf(t.keys[k]))});
        t.track.position.push_back({time, p.x, p.y, p.z});
        t.track.fov.push_back({time, t.keys[k].fov});
    }
    t.startPose = PoseOf(t.keys[first]);
    t.startFov = t.keys[first].fov;
}

}  // namespace

void ToggleTake() {
    if (gTake.recording)
        EndTake();
    else
        StartTake();
}

void RecordTake() {
    PathTake& t = gTake;
    if (!t.recording) return;
    const uint32_t now = *Host().HostTimeMs;
    const TakePose pose = PoseNow();
    const double from = static_cast<int32_t>(t.lastMs - t.startMs), to = static_cast<int32_t>(now - t.startMs);
    while (to > from && KeyMs(t.keys.size()) <= to && t.keys.size() < kMostTakeKeys)
        t.keys.push_back(Blend(t.last, pose, static_cast<float>((KeyMs(t.keys.size()) - from) / (to - from))));
    t.last = pose;
    t.lastMs = now;
    if (t.keys.size() >= kMostTakeKeys) EndTake();
}

float TakeSeconds() {
    return gTake.keys.empty() ? 0 : static_cast<float>((gTake.keys.size() - 1) / kTakeKeysPerSecond);
}

void TrimTake(float start, float end) {
    if (start == gTake.trimStart && end == gTake.trimEnd) return;
    gTake.trimStart = start;
    gTake.trimEnd = end;
    TakeChanged();
}

const pxr::Track* TakeTrackNow() {
    PathTake& t = gTake;
    if (t.recording || t.keys.size() < 2) return nullptr;
    const size_t last = t.keys.size() - 1;
    const auto cut = [](float seconds) { return static_cast<size_t>(std::ceil(std::fmax(seconds, 0) * kTakeKeysPerSecond - 1e-3)); };
    const size_t first = std::min(cut(t.trimStart), last - 1);
    size_t span = last - std::min(cut(t.trimEnd), last - first - 1) - first;
    // Playback counts a track's length in whole milliseconds: whole tenths
    // of a second (three keys) play at the pace they were recorded at.
    span -= span % kKeysPerTenth;
    if (span == 0) return nullptr;
    if (!t.trackCurrent) MakeTrack(first, first + span);
    t.trackCurrent = true;
    return &t.track;
}

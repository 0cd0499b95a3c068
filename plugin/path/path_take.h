// A take: the free camera recorded as the user flies it, from one press of
// the record key (or button) to the next, as world poses 30 times a second.
// It plays and saves as a track written level from its first kept pose, as
// a path's is; the trims cut seconds off either end.
#pragma once

#include <cstdint>
#include <vector>

#include "common/host_records.h"
#include "shaping/pxr_format.h"

inline constexpr double kTakeKeysPerSecond = 30;  // one key per time unit of the format

struct TakePose {
    Vector3 position;
    HostQuat rotation;
    float fov;
};

struct PathTake {
    bool recording = false;
    uint32_t startMs = 0;             // HostTimeMs at the press
    uint32_t lastMs = 0;              // the last frame recorded, to place keys between frames
    TakePose last{};
    std::vector<TakePose> keys;       // key k at k / 30 s from the press
    float trimStart = 0, trimEnd = 0; // seconds left out at the start and at the end
    uint32_t revision = 0;            // grows when the keys or the trims change
    // Made from the kept keys when asked for after a change.
    bool trackCurrent = false;
    pxr::Track track;
    Matrix startPose{};               // the first kept pose, where a playback puts the camera
    float startFov = 0;
};

extern PathTake gTake;

// Starts a take where the camera is, or ends the one being recorded.
void ToggleTake();
// Per frame of free-camera mode, once the pose went to the host: the keys
// due since the last frame.
void RecordTake();
// Seconds recorded.
float TakeSeconds();
// Seconds cut off each end; each end keeps at least one key.
void TrimTake(float start, float end);
// The kept keys as a track, cut to whole tenths of a second; null without a
// take of a tenth or more.
const pxr::Track* TakeTrackNow();

// Shaping a track for the way a move feels, all of it resolved by `pxr build`
// into ordinary keys, so that playback (straight lines and slerps between keys)
// needs nothing new:
//
// - Ease: the track's progress starts and ends at rest. Time is warped, the
//   path is not: the camera goes through the same places, only slower near a
//   rest point and a little faster between. Each stretch between rest points
//   keeps its length, so the track keeps its duration and a key with its own
//   "ease" is still reached at its own time (where the camera comes to rest,
//   as in a pause).
//
//   Within a stretch of length L the warp's speed (source time per played
//   time) rises from 0 over the ease-in time Si, holds at v, and falls to 0
//   over the ease-out time So. Each ramp is a smoothstep, v * (3u^2 - 2u^3),
//   whose area is v * S / 2, so the stretch is covered when
//   v * (L - Si / 2 - So / 2) = L. The speed then has no jumps and neither
//   does the acceleration at the ramps' ends.
//
// - Even timing: the position keys are re-timed so that the camera moves at
//   one speed along the path (its smooth curve, or the straight lines
//   playback draws), measured along the curve itself, from the first
//   position key's time to the last's. Rotation and field-of-view keys move
//   with the same warp, so what happened at a place still happens there. A
//   stretch where the camera stands still keeps its duration, so a turn made
//   standing still keeps its pace, and so does a cut (keys less than a frame
//   apart: their jump is no way travelled); the moving stretches share the
//   rest.
//
// - A look-at point: a rotation key at every position key, turned so that the
//   view direction points at the point with no roll. Given rotation keys in
//   the position keys' time range give way to them; those outside stay. A
//   list of points, each over a time range of the built track, holds the view
//   on each in turn; between the ranges the given rotation keys turn it.
//
// - The start pose: with "startPose": "first key" every key is seen from the
//   pose of the first rotation and position keys, so that playback starts
//   where the free camera is, without a jump: the keys can be written as seen
//   from a level camera (a look-at point below it, say) and play from the pose
//   the user framed.
//
// The lists are then resolved into keys: the given keys, kept exactly at
// their new times, and between them as many keys as playback (straight lines
// and slerps) needs to stay within 1e-3 units, 1e-3 rad and 1e-3 degrees of
// field of view of the shaped curve (and within 1e-4 of a narrow view's width
// below 10 degrees; positions beyond about 2000 units from the start add the
// rounding of their floats): many where the curve bends, few where it runs
// straight. The way between two keys is halved until playback passes a check
// at every eighth of it (and every 1/16 s, up to 4096 times, on a long way),
// at most kMostSmoothKeys keys a list. Even timing
// comes first, the ease on top of it, then the look-at point, then the start
// pose.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pxr_format.h"

namespace pxr {

inline constexpr double kDefaultShapingRate = 30;  // keys per second without "smooth": one per time unit

// A rest point in the middle of a track: the given key's time, eased over
// `seconds` on either side. `path` is the JSON path of the "ease" asking for it.
struct KeyEase {
    float time;  // 1/30 s
    double seconds;
    std::string path;
};

// A point the view is held on, over the built track's time range [from, to]
// (1/30 s; each end, when not given, that of the position keys).
struct LookAt {
    Vector3 at;  // right, forward, up from the start pose
    std::optional<float> from, to;
    std::string path;  // of the "lookAt" (or its entry in a list)
};

struct Shaping {
    std::string trackPath;           // of the track, for refusals of the whole of it
    double easeIn = 0, easeOut = 0;  // seconds
    std::string easePath;            // of the track's "ease"
    std::vector<KeyEase> keyEases;
    bool evenTiming = false;
    std::string timingPath;
    std::vector<LookAt> lookAts;
    bool startAtFirstKey = false;  // "startPose": "first key"

    bool Warps() const { return easeIn > 0 || easeOut > 0 || !keyEases.empty() || evenTiming; }
    bool Any() const { return Warps() || !lookAts.empty() || startAtFirstKey; }
};

// The track with its shaping resolved. `track` holds the keys as given (not
// yet smoothed); `smoothRate` is the track's "smooth" rate, if any. A request
// that cannot be met throws BuildError starting with the JSON path of what
// asked for it (eases longer than their stretch, even timing of a camera that
// does not move, a look-at point the camera passes through).
Track Shape(const Track& track, const Shaping& shaping, std::optional<double> smoothRate,
            std::vector<float>* positionTimes = nullptr);

// The track as `pxr build` makes it from the keys as given: shaped when
// `shaping` asks for anything, else each list resampled along its smooth curve
// at `smoothRate` keys a second when given, else as it is. Refusals as Shape's,
// and "<trackPath>/position: smoothing would make about N keys ..." when the
// rate asks for more keys than kMostSmoothKeys. `positionTimes`, when given,
// receives the time at which the track reaches each given position key (its
// own, unless ease or even timing moves it).
Track Resolve(const Track& track, const Shaping& shaping, std::optional<double> smoothRate,
              std::vector<float>* positionTimes = nullptr);

// The rotation that looks along `direction` with no roll (yaw about the up
// axis, then pitch); `direction` must not be zero.
HostQuat LookAlong(double right, double forward, double up);

}  // namespace pxr

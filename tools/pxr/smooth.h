// Smooth paths from a few keys. Playback moves in straight lines between
// position keys and turns key to key, so a smooth move is written as many
// keys: each key list is resampled at a fixed rate along a smooth curve
// through the given keys, which the dense list still holds exactly.
//
// - Positions: a centripetal Catmull-Rom spline (knot intervals the square
//   root of the distance between keys: no loops or cusps where keys bunch up),
//   each span run from its first key's time to its second's. The ends are
//   continued by mirroring the next key, so two keys give a straight line.
// - Rotations: spherical interpolation key to key along the shorter arc. Each
//   quaternion is first given the sign nearer its predecessor's, so that a
//   turn written as angles past 180 degrees (q and -q are one rotation) stays
//   the short way in any slerp, also the host's.
// - Field of view: a monotone cubic through the keys (Fritsch-Butland slopes):
//   smooth, and never beyond its neighbouring keys, so it cannot swing below 0
//   or overshoot a zoom that comes to rest.
//
// Keys at one time (a cut) split a list: each side is smoothed on its own and
// the cut stays a cut. New keys lie at whole multiples of 1/rate seconds from
// the start of the track, between each list's first and last key.
#pragma once

#include <cstddef>
#include <vector>

#include "animation/animation.h"

namespace pxr {

inline constexpr double kMostSmoothRate = 1000;      // keys per second: playback counts whole milliseconds
inline constexpr size_t kMostSmoothKeys = 1000000;   // per list

// The number of keys a list from `first` to `last` (1/30 s) with `given` keys
// gets at `rate`, counted before it is made.
size_t SmoothKeyCount(float first, float last, size_t given, double rate);

std::vector<PositionKey> SmoothPositions(const std::vector<PositionKey>& keys, double rate);
std::vector<RotationKey> SmoothRotations(const std::vector<RotationKey>& keys, double rate);
std::vector<FovKey> SmoothFov(const std::vector<FovKey>& keys, double rate);

}  // namespace pxr

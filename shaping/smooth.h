// Smooth paths from a few keys. Playback moves in straight lines between
// position keys and turns key to key, so a smooth move is written as many
// keys: each key list is resampled at a fixed rate along a smooth curve
// through the given keys, which the dense list still holds exactly.
//
// - Positions: a centripetal Catmull-Rom spline (knot intervals the square
//   root of the distance between keys: no loops or cusps where keys bunch up),
//   each span run from its first key's time to its second's. An end is
//   continued along the circle through its three nearest keys (the next key
//   reflected across that circle's diameter through the end key), so keys on
//   a circle keep the ends on it too; keys on a line (and two keys) continue
//   in a straight line.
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

#include <array>
#include <cstddef>
#include <vector>

#include "animation/animation.h"

namespace pxr {

inline constexpr double kMostSmoothRate = 1000;      // keys per second: playback counts whole milliseconds
inline constexpr size_t kMostSmoothKeys = 1000000;   // per list

// The number of keys a list from `first` to `last` (1/30 s) with `given` keys
// gets at `rate`, counted before it is made.
size_t SmoothKeyCount(float first, float last, size_t given, double rate);

using Point = std::array<double, 3>;

// Each list as a curve of time (1/30 s): the smooth curve above, or with
// `smooth` false the straight lines and slerps playback draws between the keys.
// Before the first key and after the last the value is held. `span` is the
// key whose way to the next holds t (keys[span].time <= t <= keys[span + 1].time),
// which decides on which side of a cut t lies; SpanAt finds it as playback
// does (the first key not below t ends it).
template <class Key>
size_t SpanAt(const std::vector<Key>& keys, double t);

class PositionCurve {
public:
    PositionCurve(std::vector<PositionKey> keys, bool smooth);
    Point At(double t) const { return At(SpanAt(keys_, t), t); }
    Point At(size_t span, double t) const;
    const std::vector<PositionKey>& Keys() const { return keys_; }

private:
    std::vector<PositionKey> keys_;
    std::vector<Point> before_, after_;  // of each span: the points the spline takes before and after it
    bool smooth_;
};

class RotationCurve {
public:
    explicit RotationCurve(std::vector<RotationKey> keys);  // signs matched along the list
    HostQuat At(double t) const { return At(SpanAt(keys_, t), t); }
    HostQuat At(size_t span, double t) const;
    const std::vector<RotationKey>& Keys() const { return keys_; }

private:
    std::vector<RotationKey> keys_;
};

class FovCurve {
public:
    FovCurve(std::vector<FovKey> keys, bool smooth);
    double At(double t) const { return At(SpanAt(keys_, t), t); }
    double At(size_t span, double t) const;
    const std::vector<FovKey>& Keys() const { return keys_; }

private:
    std::vector<FovKey> keys_;
    std::vector<double> slope_;  // at each key, degrees per time unit; empty for straight lines
};

// Slerp from a to b on the shorter arc, in double precision.
HostQuat SlerpShorter(const HostQuat& a, HostQuat b, double u);

std::vector<PositionKey> SmoothPositions(const std::vector<PositionKey>& keys, double rate);
std::vector<RotationKey> SmoothRotations(const std::vector<RotationKey>& keys, double rate);
std::vector<FovKey> SmoothFov(const std::vector<FovKey>& keys, double rate);

}  // namespace pxr

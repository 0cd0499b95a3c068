#include "shaping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "portable_math.h"
#include "pxr_json.h"
#include "rotation.h"
#include "smooth.h"

namespace pxr {

namespace {

constexpr double kFinerSource = 4;     // the smooth curve is followed at this many times the track's rate
constexpr int kInverseSteps = 64;      // bisection halvings: below a float's step for any time
constexpr double kNearlyParallel = 0.9995;  // quaternion dot above which slerp is a straight line
constexpr double kStandingStill = 1e-6;     // of the whole way: a stretch this short is the camera standing

using Vec = std::array<double, 3>;

[[noreturn]] void Refuse(const std::string& path, const std::string& why) { throw BuildError(path + ": " + why); }

// A refusal without a JSON path of its own gets the track's.
template <class F>
auto WithTrackPath(const std::string& path, F f) {
    try {
        return f();
    } catch (const BuildError& e) {
        if (std::string(e.what()).starts_with("/")) throw;
        throw BuildError(path + ": " + e.what());
    }
}

std::string SecondsText(double time) { return FormatFloat(static_cast<float>(time / kTimeUnitsPerSecond)) + " s"; }

// ---------------------------------------------------------------------------
// Lists as playback reads them
// ---------------------------------------------------------------------------

// The first key whose time is not below t, as playback searches; the last key
// when t lies beyond them all.
template <class Key>
size_t FirstNotBelow(const std::vector<Key>& keys, double t) {
    const auto it = std::lower_bound(keys.begin(), keys.end(), t, [](const Key& k, double v) { return k.time < v; });
    return it == keys.end() ? keys.size() - 1 : static_cast<size_t>(it - keys.begin());
}

// The share of the way from key i - 1 to key i at t (0 for i == 0).
template <class Key>
double ShareAt(const std::vector<Key>& keys, size_t i, double t) {
    if (i == 0) return 0;
    const double span = double(keys[i].time) - keys[i - 1].time;
    return span > 0 ? std::clamp((t - keys[i - 1].time) / span, 0.0, 1.0) : 1.0;
}

PositionKey PositionAt(const std::vector<PositionKey>& keys, double t) {
    const size_t i = FirstNotBelow(keys, t);
    const double f = ShareAt(keys, i, t);
    if (f == 0 || i == 0) return keys[i];
    const PositionKey& a = keys[i - 1];
    const PositionKey& b = keys[i];
    return {0, float(a.x + (double(b.x) - a.x) * f), float(a.y + (double(b.y) - a.y) * f),
            float(a.z + (double(b.z) - a.z) * f)};
}

FovKey FovAt(const std::vector<FovKey>& keys, double t) {
    const size_t i = FirstNotBelow(keys, t);
    const double f = ShareAt(keys, i, t);
    if (f == 0 || i == 0) return keys[i];
    return {0, float(keys[i - 1].fov + (double(keys[i].fov) - keys[i - 1].fov) * f)};
}

double Dot(const HostQuat& a, const HostQuat& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
}

HostQuat Negated(const HostQuat& q) { return {0.0f - q.x, 0.0f - q.y, 0.0f - q.z, 0.0f - q.w}; }  // no -0

// Slerp on the shorter arc.
HostQuat Slerp(const HostQuat& a, HostQuat b, double u) {
    double dot = Dot(a, b);
    if (dot < 0) {
        b = Negated(b);
        dot = -dot;
    }
    double wa = 1 - u, wb = u;
    if (dot < kNearlyParallel) {
        const double theta = pxr::portable::Acos(std::min(dot, 1.0));
        wa = pxr::portable::Sin((1 - u) * theta) / pxr::portable::Sin(theta);
        wb = pxr::portable::Sin(u * theta) / pxr::portable::Sin(theta);
    }
    const double q[4] = {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    return {float(q[0] / length), float(q[1] / length), float(q[2] / length), float(q[3] / length)};
}

RotationKey RotationAt(const std::vector<RotationKey>& keys, double t) {
    const size_t i = FirstNotBelow(keys, t);
    const double f = ShareAt(keys, i, t);
    if (f == 0 || i == 0) return keys[i];
    return {0, Slerp(keys[i - 1].rotation, keys[i].rotation, f)};
}

// Each quaternion given the sign nearer its predecessor's, so that every
// slerp between them, also the host's, takes the short way.
void MatchSigns(std::vector<RotationKey>& keys) {
    for (size_t i = 1; i < keys.size(); ++i) {
        if (Dot(keys[i - 1].rotation, keys[i].rotation) < 0) keys[i].rotation = Negated(keys[i].rotation);
    }
}

// ---------------------------------------------------------------------------
// Even timing: played time <-> source time by arc length
// ---------------------------------------------------------------------------

class EvenWarp {
public:
    EvenWarp() = default;

    // Over the position keys' time range of the path `source` draws. Where the
    // camera stands still the stretch keeps its duration (a turn or a zoom
    // there still takes its time); the moving stretches share the rest at one
    // speed.
    EvenWarp(const std::vector<PositionKey>& source, const std::string& path) {
        if (source.size() < 2 || !(source.back().time > source.front().time)) {
            Refuse(path, "even timing needs position keys at two or more times");
        }
        first_ = source.front().time;
        last_ = source.back().time;
        std::vector<double> lengths(source.size(), 0.0);
        double length = 0;
        for (size_t i = 1; i < source.size(); ++i) {
            // A cut (two keys at one time) is a jump, not a way travelled.
            if (!(source[i].time > source[i - 1].time)) continue;
            const double dx = double(source[i].x) - source[i - 1].x;
            const double dy = double(source[i].y) - source[i - 1].y;
            const double dz = double(source[i].z) - source[i - 1].z;
            lengths[i] = std::sqrt(dx * dx + dy * dy + dz * dz);
            length += lengths[i];
        }
        if (!(length > 0)) Refuse(path, "even timing needs a camera that moves: every position key is at one place");
        const auto still = [&](size_t i) { return lengths[i] <= length * kStandingStill; };
        double stillTime = 0;
        for (size_t i = 1; i < source.size(); ++i) {
            if (still(i)) stillTime += double(source[i].time) - source[i - 1].time;
        }
        const double speed = length / (last_ - first_ - stillTime);  // per time unit
        double played = first_;
        for (size_t i = 0; i < source.size(); ++i) {
            if (i > 0) played += still(i) ? double(source[i].time) - source[i - 1].time : lengths[i] / speed;
            times_.push_back(source[i].time);
            played_.push_back(played);
        }
        played_.back() = last_;  // not a rounding away
        active_ = true;
    }

    // The source time reached at played time t.
    double Source(double t) const {
        if (!active_ || t <= first_ || t >= last_) return t;
        const size_t i = static_cast<size_t>(std::lower_bound(played_.begin(), played_.end(), t) - played_.begin());
        if (i == 0) return times_.front();
        if (i >= played_.size()) return last_;
        const double f = (t - played_[i - 1]) / (played_[i] - played_[i - 1]);
        return times_[i - 1] + f * (times_[i] - times_[i - 1]);
    }

    // The played time at which source time s is reached.
    double Played(double s) const {
        if (!active_ || s <= first_ || s >= last_) return s;
        const size_t i = static_cast<size_t>(std::lower_bound(times_.begin(), times_.end(), s) - times_.begin());
        const double f = (s - times_[i - 1]) / (times_[i] - times_[i - 1]);
        return played_[i - 1] + f * (played_[i] - played_[i - 1]);
    }

private:
    bool active_ = false;
    double first_ = 0, last_ = 0;
    std::vector<double> times_, played_;  // of the source keys: their time, and when they are reached
};

// ---------------------------------------------------------------------------
// Ease: played time <-> source time by smoothstep ramps of speed
// ---------------------------------------------------------------------------

// Where the warp comes to rest, with the ramp lengths (time units) on each side.
struct RestPoint {
    double time;
    double before = 0, after = 0;
    std::string path;  // of the ease that asked for the longer ramp
};

class EaseWarp {
public:
    EaseWarp() = default;

    explicit EaseWarp(std::vector<RestPoint> points) {
        std::sort(points.begin(), points.end(), [](const RestPoint& a, const RestPoint& b) { return a.time < b.time; });
        std::vector<RestPoint> merged;
        for (RestPoint& p : points) {
            if (!merged.empty() && merged.back().time == p.time) {
                RestPoint& m = merged.back();
                if (p.before + p.after > m.before + m.after) m.path = p.path;
                m.before = std::max(m.before, p.before);
                m.after = std::max(m.after, p.after);
            } else {
                merged.push_back(std::move(p));
            }
        }
        for (size_t i = 0; i + 1 < merged.size(); ++i) {
            const RestPoint& a = merged[i];
            const RestPoint& b = merged[i + 1];
            const double length = b.time - a.time;
            const double in = a.after, out = b.before;
            if (in + out > length) {
                const std::string& culprit = b.before >= a.after ? b.path : a.path;
                Refuse(culprit, "easing over " + SecondsText(in) + " and " + SecondsText(out) +
                                    " does not fit between " + SecondsText(a.time) + " and " + SecondsText(b.time));
            }
            stretches_.push_back({a.time, b.time, in, out, length / (length - (in + out) / 2)});
        }
    }

    double Source(double t) const {
        const Stretch* s = Containing(t);
        return s == nullptr ? t : s->begin + Covered(*s, t - s->begin);
    }

    // The inverse. Each stretch maps onto itself, so its ends (the rest
    // points, where halving would be slow to converge) are exact, and inside
    // it the warp rises strictly: halving finds the rest.
    double Played(double source) const {
        const Stretch* s = Containing(source);
        if (s == nullptr || source == s->begin || source == s->end) return source;
        double low = s->begin, high = s->end;
        for (int i = 0; i < kInverseSteps; ++i) {
            const double middle = (low + high) / 2;
            (s->begin + Covered(*s, middle - s->begin) < source ? low : high) = middle;
        }
        return (low + high) / 2;
    }

private:
    struct Stretch {
        double begin, end;
        double in, out;  // ramp lengths
        double speed;    // between the ramps
    };

    // The stretch that holds t (found by halving: a hand-written file may ask
    // for many rest points), or null outside them all.
    const Stretch* Containing(double t) const {
        const auto after = std::upper_bound(stretches_.begin(), stretches_.end(), t,
                                            [](double v, const Stretch& s) { return v < s.begin; });
        if (after == stretches_.begin()) return nullptr;
        const Stretch& s = *(after - 1);
        return t <= s.end ? &s : nullptr;
    }

    // Source time covered `tau` into a stretch: the integral of the speed.
    static double Covered(const Stretch& s, double tau) {
        const double length = s.end - s.begin;
        const auto ramp = [](double u) { return u * u * u - u * u * u * u / 2; };  // integral of 3u^2 - 2u^3
        if (tau < s.in) return s.speed * s.in * ramp(tau / s.in);
        if (tau <= length - s.out) return s.speed * (s.in / 2 + (tau - s.in));
        return length - s.speed * s.out * ramp((length - tau) / s.out);
    }

    std::vector<Stretch> stretches_;
};

// ---------------------------------------------------------------------------
// Rebuilding the lists
// ---------------------------------------------------------------------------

struct Warp {
    EvenWarp even;
    EaseWarp ease;

    double Source(double played) const { return even.Source(ease.Source(played)); }
    double Played(double source) const { return ease.Played(even.Played(source)); }
};

// The given keys at their played times, and between them keys on the grid of
// 1/rate seconds, each the source at its warped time.
template <class Key, class At>
std::vector<Key> Rebuild(const std::vector<Key>& given, const std::vector<Key>& source, const Warp& warp, double rate,
                         At at) {
    if (given.empty()) return {};
    std::vector<float> played;
    for (const Key& k : given) {
        // Never below the key before: the inverse is found numerically, and
        // key times must not fall.
        const auto time = static_cast<float>(warp.Played(k.time));
        played.push_back(played.empty() ? time : std::max(time, played.back()));
    }
    if (SmoothKeyCount(played.front(), played.back(), given.size(), rate) > kMostSmoothKeys) {
        throw BuildError("shaping would make more than " + std::to_string(kMostSmoothKeys) +
                         " keys in a list: lower the smooth rate");
    }
    const double step = kTimeUnitsPerSecond / rate;
    std::vector<Key> out;
    for (size_t i = 0; i < given.size(); ++i) {
        Key key = given[i];
        key.time = played[i];
        out.push_back(key);
        if (i + 1 == given.size()) break;
        for (double k = std::floor(played[i] / step) + 1; k * step < played[i + 1]; ++k) {
            const auto time = static_cast<float>(k * step);
            if (!(time > played[i] && time < played[i + 1])) continue;
            Key between = at(source, warp.Source(time));
            between.time = time;
            out.push_back(between);
        }
    }
    return out;
}

// The list resampled at `rate` along its smooth curve, refused when that
// would make more keys than anyone can mean.
template <class Key>
std::vector<Key> Smoothed(const std::vector<Key>& keys, double rate,
                          std::vector<Key> (*smooth)(const std::vector<Key>&, double)) {
    if (keys.size() < 2) return keys;
    if (SmoothKeyCount(keys.front().time, keys.back().time, keys.size(), rate) > kMostSmoothKeys) {
        throw BuildError("smoothing would make more than " + std::to_string(kMostSmoothKeys) +
                         " keys in a list: lower the rate");
    }
    return smooth(keys, rate);
}

// The list as the smooth curve, followed finely enough that a warp slowing it
// down still shows a curve; the list itself without smoothing.
template <class Key>
std::vector<Key> SourceOf(const std::vector<Key>& given, std::optional<double> smoothRate,
                          std::vector<Key> (*smooth)(const std::vector<Key>&, double)) {
    if (!smoothRate) return given;
    return Smoothed(given, std::min(*smoothRate * kFinerSource, kMostSmoothRate), smooth);
}

template <class Key>
double LastTime(const std::vector<Key>& keys) {
    return keys.empty() ? 0.0 : double(keys.back().time);
}

EaseWarp MakeEase(const Track& given, const Shaping& shaping, const EvenWarp& even) {
    std::vector<RestPoint> points;
    const double end =
        even.Played(std::max({LastTime(given.rotation), LastTime(given.position), LastTime(given.fov)}));
    const double in = shaping.easeIn * kTimeUnitsPerSecond, out = shaping.easeOut * kTimeUnitsPerSecond;
    points.push_back({0, 0, in, shaping.easePath});
    points.push_back({end, out, 0, shaping.easePath});
    for (const KeyEase& k : shaping.keyEases) {
        const double ramp = k.seconds * kTimeUnitsPerSecond;
        const double at = std::clamp(even.Played(k.time), 0.0, end);
        points.push_back({at, at > 0 ? ramp : 0, at < end ? ramp : 0, k.path});
    }
    if (!(end > 0)) {
        Refuse(shaping.keyEases.empty() ? shaping.easePath : shaping.keyEases.front().path,
               "a track that ends where it starts cannot ease");
    }
    return EaseWarp(std::move(points));
}

// The rotation keys with the view held on each look-at point over its range:
// one key per position key inside a range, the given keys (at their new
// times) outside every range.
std::vector<RotationKey> LookRotations(const std::vector<PositionKey>& positions, const std::vector<RotationKey>& given,
                                       const std::function<double(double)>& played, std::vector<LookAt> looks) {
    if (positions.empty()) Refuse(looks.front().path, "a look-at point needs position keys");
    const float first = positions.front().time, last = positions.back().time;
    for (LookAt& look : looks) {
        look.from = look.from.value_or(first);
        look.to = look.to.value_or(last);
        if (!(*look.from <= *look.to)) {
            Refuse(look.path, "its range runs backwards, from " + SecondsText(*look.from) + " to " + SecondsText(*look.to));
        }
    }
    std::stable_sort(looks.begin(), looks.end(), [](const LookAt& a, const LookAt& b) { return *a.from < *b.from; });
    for (size_t i = 1; i < looks.size(); ++i) {
        if (*looks[i].from <= *looks[i - 1].to) Refuse(looks[i].path, "its range overlaps the one of " + looks[i - 1].path);
    }
    const auto rangeOf = [&](float time) -> const LookAt* {
        for (const LookAt& look : looks) {
            if (time >= *look.from && time <= *look.to) return &look;
        }
        return nullptr;
    };
    std::vector<RotationKey> rotation;
    for (RotationKey k : given) {
        k.time = static_cast<float>(played(k.time));
        if (rangeOf(k.time) == nullptr) rotation.push_back(k);
    }
    std::vector<size_t> looked(looks.size(), 0);
    for (const PositionKey& p : positions) {
        const LookAt* look = rangeOf(p.time);
        if (look == nullptr) continue;
        ++looked[static_cast<size_t>(look - looks.data())];
        const Vector3& at = look->at;
        const double dx = double(at.x) - p.x, dy = double(at.y) - p.y, dz = double(at.z) - p.z;
        if (dx == 0 && dy == 0 && dz == 0) Refuse(look->path, "the camera is at the look-at point at " + SecondsText(p.time));
        rotation.push_back({p.time, LookAlong(dx, dy, dz)});
    }
    for (size_t i = 0; i < looks.size(); ++i) {
        if (looked[i] == 0) {
            Refuse(looks[i].path, "no position key lies in its range, " + SecondsText(*looks[i].from) + " to " +
                                      SecondsText(*looks[i].to));
        }
    }
    std::stable_sort(rotation.begin(), rotation.end(), [](const RotationKey& a, const RotationKey& b) { return a.time < b.time; });
    return rotation;
}

}  // namespace

HostQuat LookAlong(double right, double forward, double up) {
    constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
    const double pitch = pxr::portable::Atan2(up, std::hypot(right, forward));
    const double yaw = pxr::portable::Atan2(-right, forward);
    return QuaternionFromAngles(pitch * kDegreesPerRadian, 0, yaw * kDegreesPerRadian);
}

static Track ShapeTrack(const Track& track, const Shaping& shaping, std::optional<double> smoothRate) {
    Track out = track;
    std::function<double(double)> played = [](double t) { return t; };
    if (shaping.Warps()) {
        const std::vector<PositionKey> positions = SourceOf(track.position, smoothRate, SmoothPositions);
        std::vector<RotationKey> rotations = SourceOf(track.rotation, smoothRate, SmoothRotations);
        MatchSigns(rotations);
        const std::vector<FovKey> fovs = SourceOf(track.fov, smoothRate, SmoothFov);
        Warp warp;
        if (shaping.evenTiming) warp.even = EvenWarp(positions, shaping.timingPath);
        if (shaping.easeIn > 0 || shaping.easeOut > 0 || !shaping.keyEases.empty()) {
            warp.ease = MakeEase(track, shaping, warp.even);
        }
        const double rate = smoothRate.value_or(kDefaultShapingRate);
        out.position = Rebuild(track.position, positions, warp, rate, PositionAt);
        out.rotation = Rebuild(track.rotation, rotations, warp, rate, RotationAt);
        out.fov = Rebuild(track.fov, fovs, warp, rate, FovAt);
        played = [warp](double t) { return warp.Played(t); };
    } else if (smoothRate) {
        out.position = Smoothed(track.position, *smoothRate, SmoothPositions);
        out.rotation = Smoothed(track.rotation, *smoothRate, SmoothRotations);
        out.fov = Smoothed(track.fov, *smoothRate, SmoothFov);
    }

    if (!shaping.lookAts.empty()) out.rotation = LookRotations(out.position, track.rotation, played, shaping.lookAts);
    MatchSigns(out.rotation);
    return out;
}

Track Shape(const Track& track, const Shaping& shaping, std::optional<double> smoothRate) {
    return WithTrackPath(shaping.trackPath, [&] { return ShapeTrack(track, shaping, smoothRate); });
}

}  // namespace pxr

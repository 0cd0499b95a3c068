#include "shaping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "portable_math.h"
#include "build_error.h"
#include "rotation.h"
#include "smooth.h"

namespace pxr {

namespace {

constexpr int kInverseSteps = 64;           // bisection halvings: below a float's step for any time
constexpr double kStandingStill = 1e-6;     // of the whole way: a stretch this short is the camera standing

// How closely playback follows the shaped curve: half of what is promised
// (1e-3 units, 1e-3 rad, 1e-3 degrees of field of view), the rest left for the
// floats of the file and of playback and for the error between the points the
// resolution looks at.
constexpr double kPositionTolerance = 5e-4;           // units
constexpr double kPositionRelativeTolerance = 2.4e-7; // of the distance from the start: two steps of a float
constexpr double kRotationTolerance = 5e-4;           // radians
constexpr double kFovTolerance = 5e-4;                // degrees, and of a narrow view's width, this share of 10 degrees
constexpr double kSeedSpan = 15;                      // 1/30 s: a way longer than this is checked more often
constexpr int kChecks = 8;                            // the way between two keys is checked at each eighth
constexpr double kMostChecks = 4096;                  // and on a long way at most this often
constexpr double kArcBend = 1e-8;                     // arc length: chords this close to the curve are the curve
constexpr double kArcEvenness = 1e-3;                 // and its speed this even along each chord
constexpr int kArcDepth = 16;                         // halvings of a span at most
constexpr double kArcShortest = 1e-7;                 // units: a piece this short is measured as its chord
constexpr double kFrame = 0.5;                        // 1/30 s: a frame at 60 frames a second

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

double Dot(const HostQuat& a, const HostQuat& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
}

HostQuat Negated(const HostQuat& q) { return {0.0f - q.x, 0.0f - q.y, 0.0f - q.z, 0.0f - q.w}; }  // no -0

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

double Distance(const Vec& a, const Vec& b) {
    const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

class EvenWarp {
public:
    EvenWarp() = default;

    // Over the position keys' time range of the curve (the smooth one, or the
    // straight lines playback draws), measured along the curve itself. Where
    // the camera stands still, and across a cut (keys less than a frame apart),
    // the stretch keeps its duration (a turn or a zoom there still takes its
    // time, a cut stays a cut); the moving stretches share the rest at one
    // speed.
    EvenWarp(const PositionCurve& curve, const std::string& path) {
        const std::vector<PositionKey>& keys = curve.Keys();
        if (keys.size() < 2 || !(keys.back().time > keys.front().time)) {
            Refuse(path, "even timing needs position keys at two or more times");
        }
        first_ = keys.front().time;
        last_ = keys.back().time;
        // Nodes along each span: source time, and the way to it from the node before.
        struct Node {
            double time, way;
            size_t span;
        };
        std::vector<Node> nodes{{first_, 0, 0}};
        std::vector<double> spanWay(keys.size(), 0.0);
        double length = 0;
        // A lone step shorter than a frame is a cut too: no frame shows the way
        // between its keys (keys that close all along are a fast recording).
        const auto duration = [&](size_t i) { return double(keys[i + 1].time) - keys[i].time; };
        std::vector<bool> cut(keys.size(), false);
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            cut[i] = duration(i) < kFrame && (i == 0 || duration(i - 1) >= kFrame) &&
                     (i + 2 == keys.size() || duration(i + 1) >= kFrame) && keys.size() > 2;
            cut[i] = cut[i] || !(duration(i) > 0);
        }
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            const double a = keys[i].time, b = keys[i + 1].time;
            if (cut[i]) {
                nodes.push_back({b, 0, i});
                continue;
            }
            const size_t begin = nodes.size();
            Arc(curve, i, a, curve.At(i, a), b, curve.At(i, b), 0, nodes);
            for (size_t n = begin; n < nodes.size(); ++n) spanWay[i] += nodes[n].way;
            length += spanWay[i];
        }
        if (!(length > 0)) Refuse(path, "even timing needs a camera that moves: every position key is at one place");
        const auto keeps = [&](size_t i) {
            return cut[i] || spanWay[i] <= length * kStandingStill;
        };
        double keptTime = 0;
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            if (keeps(i)) keptTime += double(keys[i + 1].time) - keys[i].time;
        }
        const double speed = length / (last_ - first_ - keptTime);  // per time unit
        double played = first_;
        times_.push_back(first_);
        played_.push_back(first_);
        for (size_t n = 1; n < nodes.size(); ++n) {
            played += keeps(nodes[n].span) ? nodes[n].time - times_.back() : nodes[n].way / speed;
            times_.push_back(nodes[n].time);
            played_.push_back(played);
        }
        played_.back() = last_;  // not a rounding away
        active_ = true;
    }

    // The source time reached at played time t.
    double Source(double t) const {
        if (!active_ || t <= first_ || t >= last_) return t;
        return Across(played_, times_, t);
    }

    // The played time at which source time s is reached.
    double Played(double s) const {
        if (!active_ || s <= first_ || s >= last_) return s;
        return Across(times_, played_, s);
    }

private:
    template <class Nodes>
    static void Arc(const PositionCurve& curve, size_t span, double a, const Vec& pa, double b, const Vec& pb, int depth,
                    Nodes& nodes) {
        const double m = (a + b) / 2;
        const Vec pm = curve.At(span, m);
        const double l1 = Distance(pa, pm), l2 = Distance(pm, pb), chord = Distance(pa, pb);
        const bool done = depth >= kArcDepth || l1 + l2 <= kArcShortest ||
                          (l1 + l2 - chord <= kArcBend * (l1 + l2) && std::fabs(l1 - l2) <= kArcEvenness * (l1 + l2));
        if (done) {
            if (nodes.size() + 2 > 4 * kMostSmoothKeys) {
                throw BuildError("even timing would measure the path at more than " +
                                 std::to_string(4 * kMostSmoothKeys) + " points");
            }
            nodes.push_back({m, l1, span});
            nodes.push_back({b, l2, span});
            return;
        }
        Arc(curve, span, a, pa, m, pm, depth + 1, nodes);
        Arc(curve, span, m, pm, b, pb, depth + 1, nodes);
    }

    // y at x, straight between the nodes (x rising, possibly staying equal).
    static double Across(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
        const size_t i = static_cast<size_t>(std::lower_bound(xs.begin(), xs.end(), x) - xs.begin());
        if (i == 0) return ys.front();
        if (i >= xs.size()) return ys.back();
        const double span = xs[i] - xs[i - 1];
        if (!(span > 0)) return ys[i];
        return ys[i - 1] + (x - xs[i - 1]) / span * (ys[i] - ys[i - 1]);
    }

    bool active_ = false;
    double first_ = 0, last_ = 0;
    std::vector<double> times_, played_;  // of the nodes: their source time, and when they are reached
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
// Resolving a curve into keys
// ---------------------------------------------------------------------------

struct Warp {
    EvenWarp even;
    EaseWarp ease;

    double Source(double played) const { return even.Source(ease.Source(played)); }
    double Played(double source) const { return ease.Played(even.Played(source)); }
};

double Norm(const Vec& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// What playback draws u of the way between two keys, and whether that is
// close enough to the curve's value `want`.
bool Close(const PositionKey& a, const PositionKey& b, double u, const Vec& want) {
    const Vec got = {a.x + (double(b.x) - a.x) * u, a.y + (double(b.y) - a.y) * u, a.z + (double(b.z) - a.z) * u};
    return Distance(got, want) <= std::max(kPositionTolerance, kPositionRelativeTolerance * Norm(want));
}
bool Close(const RotationKey& a, const RotationKey& b, double u, const HostQuat& want) {
    const HostQuat got = SlerpShorter(a.rotation, b.rotation, u);
    const double sign = Dot(got, want) < 0 ? -1 : 1;
    const double d[4] = {got.x - sign * want.x, got.y - sign * want.y, got.z - sign * want.z, got.w - sign * want.w};
    // Two unit quaternions this far apart are rotations 4 asin(|d| / 2), about 2 |d|, apart.
    return 2 * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3]) <= kRotationTolerance;
}
bool Close(const FovKey& a, const FovKey& b, double u, double want) {
    const double got = a.fov + (double(b.fov) - a.fov) * u;
    return std::fabs(got - want) <= kFovTolerance * std::min(1.0, std::fabs(want) / 10);
}

PositionKey MakeKey(float time, const Vec& p) { return {time, float(p[0]), float(p[1]), float(p[2])}; }
RotationKey MakeKey(float time, const HostQuat& q) { return {time, q}; }
FovKey MakeKey(float time, double fov) { return {time, float(fov)}; }

// Keys between `a` and `b` (not themselves) with which playback stays within
// the tolerance of `curve` (a function of played time): the way is halved
// until each piece passes the check at every eighth (and every 1/16 s, up to
// 4096 times, on a long way),
// or until a float time cannot be halved again.
template <class Key, class Curve>
class Resolver {
public:
    Resolver(std::vector<Key>& out, const Curve& curve) : out_(out), curve_(curve) {}

    void Between(const Key& a, const Key& b) { Halve(a, b); }

    void Push(const Key& key) { PushTo(out_, key); }

    static void PushTo(std::vector<Key>& out, const Key& key) {
        if (out.size() >= kMostSmoothKeys) {
            throw BuildError("shaping would make more than " + std::to_string(kMostSmoothKeys) + " keys in a list");
        }
        out.push_back(key);
    }

private:
    auto Value(double t) const { return curve_(t); }

    void Halve(const Key& a, const Key& b) {
        // At every eighth, and at least every kSeedSpan / kChecks on a long way.
        const double span = double(b.time) - a.time;
        const double checks = std::clamp(std::ceil(span / kSeedSpan * kChecks), double(kChecks), kMostChecks);
        bool close = true;
        for (double k = 1; k < checks && close; ++k) {
            const double u = k / checks;
            close = Close(a, b, u, Value(a.time + (double(b.time) - a.time) * u));
        }
        if (close) return;
        const auto middle = static_cast<float>((double(a.time) + b.time) / 2);
        if (!(middle > a.time && middle < b.time)) return;
        const Key m = MakeKey(middle, Value(middle));
        Halve(a, m);
        Push(m);
        Halve(m, b);
    }

    std::vector<Key>& out_;
    const Curve& curve_;
};

// The list with each key's played time, never below the key before (the
// inverse is found numerically, and key times must not fall).
template <class Key>
std::vector<Key> AtPlayedTimes(const std::vector<Key>& given, const Warp& warp) {
    std::vector<Key> out = given;
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].time = static_cast<float>(warp.Played(given[i].time));
        if (i > 0) out[i].time = std::max(out[i].time, out[i - 1].time);
    }
    return out;
}

// The given keys at their played times, and between them the keys that keep
// playback on the curve: `at(span, source time)`, warped. A cut (keys at one
// time) stays a jump between its two keys.
template <class Key, class At>
std::vector<Key> Resolve(const std::vector<Key>& given, const Warp& warp, At at) {
    const std::vector<Key> played = AtPlayedTimes(given, warp);
    std::vector<Key> out;
    for (size_t i = 0; i < played.size(); ++i) {
        if (i > 0) {
            const auto curve = [&](double t) { return at(i - 1, warp.Source(t)); };
            Resolver<Key, decltype(curve)>(out, curve).Between(played[i - 1], played[i]);
        }
        Resolver<Key, int>::PushTo(out, played[i]);
    }
    return out;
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

// ---------------------------------------------------------------------------
// Look-at points
// ---------------------------------------------------------------------------

// The shaped position list as a curve of played time: each piece between two
// of its keys follows its source span.
class PlayedPositions {
public:
    PlayedPositions(const std::vector<PositionKey>& given, const PositionCurve& source, const Warp& warp)
        : played_(AtPlayedTimes(given, warp)), source_(source), warp_(warp) {}

    const std::vector<PositionKey>& Keys() const { return played_; }

    // At played time t, on the side of a cut that `after` says.
    Vec At(double t, bool after = false) const {
        if (played_.size() < 2) return source_.At(0, 0);
        const auto it = after ? std::upper_bound(played_.begin(), played_.end(), t,
                                                 [](double v, const PositionKey& k) { return v < k.time; })
                              : std::lower_bound(played_.begin(), played_.end(), t,
                                                 [](const PositionKey& k, double v) { return k.time < v; });
        const size_t i = static_cast<size_t>(it - played_.begin());
        if (i == 0) return Point(played_.front());
        if (i >= played_.size()) return Point(played_.back());
        if (t == played_[i].time && !after) return Point(played_[i]);
        return source_.At(i - 1, warp_.Source(t));
    }

private:
    static Vec Point(const PositionKey& k) { return {k.x, k.y, k.z}; }

    std::vector<PositionKey> played_;
    const PositionCurve& source_;
    const Warp& warp_;
};

// The rotation list with the view held on each look-at point over its range,
// and the given keys (at their played times) outside every range: between two
// given keys the (warped) turn from one to the other, between a range and a
// given key (or another range) a straight turn from the one pose to the other.
std::vector<RotationKey> LookRotations(const PlayedPositions& positions,
                                       const RotationCurve& source, const Warp& warp, std::vector<LookAt> looks) {
    const std::vector<PositionKey>& keys = positions.Keys();
    if (keys.empty()) Refuse(looks.front().path, "a look-at point needs position keys");
    const float first = keys.front().time, last = keys.back().time;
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
    for (const LookAt& look : looks) {
        if (*look.to < first || *look.from > last) {
            Refuse(look.path, "no position key lies in its range, " + SecondsText(*look.from) + " to " +
                                  SecondsText(*look.to));
        }
    }
    const auto inRange = [&](float time) {
        return std::any_of(looks.begin(), looks.end(), [&](const LookAt& l) { return time >= *l.from && time <= *l.to; });
    };
    const std::vector<RotationKey> played = AtPlayedTimes(source.Keys(), warp);
    std::vector<RotationKey> out;
    const auto push = [&](const RotationKey& k) { Resolver<RotationKey, int>::PushTo(out, k); };
    size_t g = 0;  // the next given key not yet placed
    // The given keys before `until` that lie in no range, each turned to from the one before.
    const auto givenUntil = [&](double until) {
        for (; g < played.size() && played[g].time < until; ++g) {
            if (inRange(played[g].time)) continue;
            if (g > 0 && !out.empty() && out.back().time == played[g - 1].time && !inRange(played[g - 1].time)) {
                const auto curve = [&, span = g - 1](double t) { return source.At(span, warp.Source(t)); };
                Resolver<RotationKey, decltype(curve)>(out, curve).Between(out.back(), played[g]);
            }
            push(played[g]);
        }
    };
    for (const LookAt& look : looks) {
        const float from = std::max(*look.from, first), to = std::min(*look.to, last);
        givenUntil(from);
        const Vec at = {look.at.x, look.at.y, look.at.z};
        const auto view = [&](double t, bool after) {
            const Vec p = positions.At(t, after);
            const double dx = at[0] - p[0], dy = at[1] - p[1], dz = at[2] - p[2];
            if (dx == 0 && dy == 0 && dz == 0) {
                Refuse(look.path, "the camera is at the look-at point at " + SecondsText(t));
            }
            return LookAlong(dx, dy, dz);
        };
        const auto curve = [&](double t) { return view(t, false); };
        // Keys at the range's ends and at every position key inside it (both
        // sides of a cut), the way between them resolved.
        std::vector<RotationKey> pinned{{from, view(from, true)}};
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].time > from && keys[i].time < to) {
                const bool cut = i + 1 < keys.size() && keys[i + 1].time == keys[i].time;
                pinned.push_back({keys[i].time, view(keys[i].time, false)});
                if (cut) pinned.push_back({keys[i].time, view(keys[i].time, true)});
                if (cut) ++i;
            }
        }
        if (to > from) pinned.push_back({to, view(to, false)});
        for (size_t i = 0; i < pinned.size(); ++i) {
            if (i > 0) Resolver<RotationKey, decltype(curve)>(out, curve).Between(pinned[i - 1], pinned[i]);
            push(pinned[i]);
        }
    }
    givenUntil(std::numeric_limits<double>::infinity());
    return out;
}

// ---------------------------------------------------------------------------
// Starting at the first key's pose
// ---------------------------------------------------------------------------

Quaternion Q(const HostQuat& q) { return {q.x, q.y, q.z, q.w}; }

// Every key as seen from the pose of the first keys, so that playback starts
// where the camera is: positions p -> R0^-1 (p - p0), rotations q -> q0^-1 q.
void StartAtFirstKey(Track& track) {
    const Quaternion q0 = track.rotation.empty() ? Quaternion{0, 0, 0, 1} : Q(track.rotation.front().rotation);
    const Quaternion inverse = {-q0.x, -q0.y, -q0.z, q0.w};
    const Vec p0 = track.position.empty() ? Vec{0, 0, 0}
                                          : Vec{track.position.front().x, track.position.front().y, track.position.front().z};
    for (RotationKey& k : track.rotation) {
        const Quaternion q = Multiply(inverse, Q(k.rotation));
        k.rotation = {float(q.x), float(q.y), float(q.z), float(q.w)};
    }
    for (PositionKey& k : track.position) {
        const Quaternion v = {double(k.x) - p0[0], double(k.y) - p0[1], double(k.z) - p0[2], 0};
        const Quaternion r = Multiply(Multiply(inverse, v), q0);
        k = {k.time, float(r.x), float(r.y), float(r.z)};
    }
    // Exactly the start pose, not a rounding away from it.
    if (!track.rotation.empty()) track.rotation.front().rotation = {0, 0, 0, 1};
    if (!track.position.empty()) track.position.front() = {track.position.front().time, 0, 0, 0};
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

// The list resampled along its smooth curve for a track without shaping,
// refused (with the list's JSON path) when that would make more keys than
// anyone can mean.
template <class Key>
std::vector<Key> SmoothedList(const std::vector<Key>& keys, double rate, const std::string& path,
                              std::vector<Key> (*smooth)(const std::vector<Key>&, double)) {
    if (keys.size() < 2) return keys;
    const size_t count = SmoothKeyCount(keys.front().time, keys.back().time, keys.size(), rate);
    if (count > kMostSmoothKeys) {
        Refuse(path, "smoothing would make about " + std::to_string(count) + " keys, more than " +
                         std::to_string(kMostSmoothKeys) + ": lower the rate");
    }
    return smooth(keys, rate);
}

}  // namespace

Track Resolve(const Track& track, const Shaping& shaping, std::optional<double> smoothRate,
              std::vector<float>* positionTimes) {
    if (shaping.Any()) return Shape(track, shaping, smoothRate, positionTimes);
    if (positionTimes != nullptr) {
        positionTimes->clear();
        for (const PositionKey& k : track.position) positionTimes->push_back(k.time);
    }
    Track resolved = track;
    if (smoothRate) {
        const std::string& path = shaping.trackPath;
        resolved.rotation = SmoothedList(track.rotation, *smoothRate, path + "/rotation", SmoothRotations);
        resolved.position = SmoothedList(track.position, *smoothRate, path + "/position", SmoothPositions);
        resolved.fov = SmoothedList(track.fov, *smoothRate, path + "/fov", SmoothFov);
    }
    return resolved;
}

HostQuat LookAlong(double right, double forward, double up) {
    constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
    const double pitch = pxr::portable::Atan2(up, std::sqrt(right * right + forward * forward));  // sqrt rounds alike everywhere, hypot may not
    const double yaw = pxr::portable::Atan2(-right, forward);
    return QuaternionFromAngles(pitch * kDegreesPerRadian, 0, yaw * kDegreesPerRadian);
}

static Track ShapeTrack(const Track& track, const Shaping& shaping, std::optional<double> smoothRate,
                        std::vector<float>* positionTimes) {
    Track out = track;
    if (positionTimes != nullptr) {
        positionTimes->clear();
        for (const PositionKey& k : track.position) positionTimes->push_back(k.time);
    }
    if (shaping.Warps() || !shaping.lookAts.empty()) {
        const bool smooth = smoothRate.has_value();
        const PositionCurve positions(track.position, smooth);
        const RotationCurve rotations(track.rotation);
        const FovCurve fovs(track.fov, smooth);
        Warp warp;
        if (shaping.evenTiming) warp.even = EvenWarp(positions, shaping.timingPath);
        if (shaping.easeIn > 0 || shaping.easeOut > 0 || !shaping.keyEases.empty()) {
            warp.ease = MakeEase(track, shaping, warp.even);
        }
        out.position = Resolve(track.position, warp, [&](size_t span, double s) { return positions.At(span, s); });
        if (positionTimes != nullptr) {
            positionTimes->clear();
            for (const PositionKey& k : AtPlayedTimes(track.position, warp)) positionTimes->push_back(k.time);
        }
        out.fov = Resolve(track.fov, warp, [&](size_t span, double s) { return fovs.At(span, s); });
        if (shaping.lookAts.empty()) {
            out.rotation = Resolve(rotations.Keys(), warp, [&](size_t span, double s) { return rotations.At(span, s); });
        } else {
            const PlayedPositions played(track.position, positions, warp);
            out.rotation = LookRotations(played, rotations, warp, shaping.lookAts);
        }
    } else if (smoothRate) {
        out.position = Smoothed(track.position, *smoothRate, SmoothPositions);
        out.rotation = Smoothed(track.rotation, *smoothRate, SmoothRotations);
        out.fov = Smoothed(track.fov, *smoothRate, SmoothFov);
    }
    if (shaping.startAtFirstKey) StartAtFirstKey(out);
    MatchSigns(out.rotation);
    return out;
}

Track Shape(const Track& track, const Shaping& shaping, std::optional<double> smoothRate,
            std::vector<float>* positionTimes) {
    return WithTrackPath(shaping.trackPath, [&] { return ShapeTrack(track, shaping, smoothRate, positionTimes); });
}

}  // namespace pxr

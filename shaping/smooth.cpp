#include "smooth.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "portable_math.h"
#include "pxr_format.h"

namespace pxr {

namespace {

constexpr double kShortestKnot = 1e-9;  // knot interval of keys at one place, so no division by zero
constexpr double kNearlyParallel = 0.9995;  // quaternion dot above which slerp is a straight line

using Vec = std::array<double, 3>;

// ---------------------------------------------------------------------------
// Runs and times
// ---------------------------------------------------------------------------

// A stretch of keys [begin, end) with no cut between them.
struct Run {
    size_t begin, end;
};

// The list cut where two keys share a time.
template <class Key>
std::vector<Run> Runs(const std::vector<Key>& keys) {
    std::vector<Run> runs;
    size_t begin = 0;
    for (size_t i = 1; i <= keys.size(); ++i) {
        if (i == keys.size() || keys[i].time == keys[i - 1].time) {
            runs.push_back({begin, i});
            begin = i;
        }
    }
    return runs;
}

// Multiples of 1/rate seconds strictly between `first` and `last` (1/30 s).
std::vector<float> GridTimes(float first, float last, double rate) {
    const double step = kTimeUnitsPerSecond / rate;
    std::vector<float> times;
    for (double k = std::ceil(first / step); k * step <= last; ++k) {
        const auto time = static_cast<float>(k * step);
        if (time > first && time < last) times.push_back(time);
    }
    return times;
}

// The run's keys and, between them, the grid's, each new key the curve's
// value at its time in the span it lies in.
template <class Key, class Curve, class Make>
void ResampleRun(const std::vector<Key>& keys, Run run, double rate, const Curve& curve, std::vector<Key>& out,
                 Make make) {
    const std::vector<float> grid = GridTimes(keys[run.begin].time, keys[run.end - 1].time, rate);
    size_t next = 0;  // the first grid time not yet written
    for (size_t i = run.begin; i < run.end; ++i) {
        out.push_back(keys[i]);  // given keys are kept exactly
        if (i + 1 == run.end) break;
        for (; next < grid.size() && grid[next] < keys[i + 1].time; ++next) {
            if (grid[next] <= keys[i].time) continue;
            Key key = make(curve.At(i, grid[next]));
            key.time = grid[next];
            out.push_back(key);
        }
    }
}

template <class Key, class Curve, class Make>
std::vector<Key> Resample(const std::vector<Key>& keys, double rate, const Curve& curve, Make make) {
    std::vector<Key> out;
    for (const Run& run : Runs(keys)) ResampleRun(keys, run, rate, curve, out, make);
    return out;
}

// ---------------------------------------------------------------------------
// Positions: centripetal Catmull-Rom
// ---------------------------------------------------------------------------

Vec KeyPoint(const PositionKey& k) { return {k.x, k.y, k.z}; }
Vec Mirror(const Vec& about, const Vec& p) { return {2 * about[0] - p[0], 2 * about[1] - p[1], 2 * about[2] - p[2]}; }
Vec Mix(const Vec& a, const Vec& b, double wa, double wb) {
    return {wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2]};
}
Vec Minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double DotV(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

constexpr double kNearlyCollinear = 1e-12;  // squared sine of the bend below which three keys are a line

// The point the spline takes before the end key `end`, whose next keys are
// `next` and (when the run has it) `third`: on the circle through the three,
// as far before `end` as `next` is after it (`next` reflected across the
// diameter through `end`). Keys on a line, or only two, give the mirror of
// `next` about `end`: a straight continuation.
Vec EndPoint(const Vec& end, const Vec& next, const Vec* third) {
    if (third == nullptr) return Mirror(end, next);
    const Vec a = Minus(next, end), b = Minus(*third, end);
    const Vec normal = Cross(a, b);
    const double aa = DotV(a, a), bb = DotV(b, b), nn = DotV(normal, normal);
    if (!(nn > kNearlyCollinear * aa * bb)) return Mirror(end, next);
    const Vec toCentre = Cross(Mix(b, a, aa, -bb), normal);  // (|a|^2 b - |b|^2 a) x (a x b)
    const Vec centre = {end[0] + toCentre[0] / (2 * nn), end[1] + toCentre[1] / (2 * nn), end[2] + toCentre[2] / (2 * nn)};
    const Vec radial = Minus(end, centre);
    const Vec v = Minus(next, centre);
    const double k = 2 * DotV(v, radial) / DotV(radial, radial);
    return {centre[0] + k * radial[0] - v[0], centre[1] + k * radial[1] - v[1], centre[2] + k * radial[2] - v[2]};
}

double KnotInterval(const Vec& a, const Vec& b) {
    const double distance = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                      (b[2] - a[2]) * (b[2] - a[2]));
    // Centripetal: the square root of the distance (knot exponent 0.5; 0 would
    // be uniform, 1 chordal), taken with sqrt, which every platform rounds alike.
    return std::max(std::sqrt(distance), kShortestKnot);
}

// The point u of the way from p1 to p2 on the spline through p0 .. p3, by
// Barry and Goldman's pyramid: at u = 0 it is p1, at u = 1 p2.
Vec CatmullRom(const Vec& p0, const Vec& p1, const Vec& p2, const Vec& p3, double u) {
    const double t0 = 0;
    const double t1 = t0 + KnotInterval(p0, p1);
    const double t2 = t1 + KnotInterval(p1, p2);
    const double t3 = t2 + KnotInterval(p2, p3);
    const double t = t1 + u * (t2 - t1);
    const Vec a1 = Mix(p0, p1, (t1 - t) / (t1 - t0), (t - t0) / (t1 - t0));
    const Vec a2 = Mix(p1, p2, (t2 - t) / (t2 - t1), (t - t1) / (t2 - t1));
    const Vec a3 = Mix(p2, p3, (t3 - t) / (t3 - t2), (t - t2) / (t3 - t2));
    const Vec b1 = Mix(a1, a2, (t2 - t) / (t2 - t0), (t - t0) / (t2 - t0));
    const Vec b2 = Mix(a2, a3, (t3 - t) / (t3 - t1), (t - t1) / (t3 - t1));
    return Mix(b1, b2, (t2 - t) / (t2 - t1), (t - t1) / (t2 - t1));
}

// ---------------------------------------------------------------------------
// Rotations: slerp on the shorter arc
// ---------------------------------------------------------------------------

double Dot(const HostQuat& a, const HostQuat& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
}

// ---------------------------------------------------------------------------
// Field of view: monotone cubic
// ---------------------------------------------------------------------------

// Slopes at the keys of a run (degrees per time unit), written into `slope`
// at the keys' indices: flat at a peak or a valley, the weighted harmonic mean
// of the neighbouring secants elsewhere, the secant itself at the ends.
void FovSlopes(const std::vector<FovKey>& keys, Run run, std::vector<double>& slope) {
    if (run.end - run.begin < 2) return;
    const auto h = [&](size_t i) { return double(keys[i + 1].time) - keys[i].time; };
    const auto secant = [&](size_t i) { return (double(keys[i + 1].fov) - keys[i].fov) / h(i); };
    slope[run.begin] = secant(run.begin);
    slope[run.end - 1] = secant(run.end - 2);
    for (size_t i = run.begin + 1; i + 1 < run.end; ++i) {
        const double d0 = secant(i - 1), d1 = secant(i);
        if (d0 * d1 <= 0) continue;
        const double h0 = h(i - 1), h1 = h(i);
        slope[i] = 3 * (h0 + h1) / ((2 * h1 + h0) / d0 + (h1 + 2 * h0) / d1);
    }
}

}  // namespace

size_t SmoothKeyCount(float first, float last, size_t given, double rate) {
    const double span = std::max(0.0, double(last) - first);
    const double grid = std::floor(span / kTimeUnitsPerSecond * rate) + 1;
    return given + static_cast<size_t>(std::min(grid, 1e18));
}

template <class Key>
size_t SpanAt(const std::vector<Key>& keys, double t) {
    if (keys.size() < 2) return 0;
    const auto it = std::lower_bound(keys.begin(), keys.end(), t, [](const Key& k, double v) { return k.time < v; });
    const auto i = static_cast<size_t>(it - keys.begin());
    return i == 0 ? 0 : std::min(i - 1, keys.size() - 2);
}
template size_t SpanAt(const std::vector<PositionKey>&, double);
template size_t SpanAt(const std::vector<RotationKey>&, double);
template size_t SpanAt(const std::vector<FovKey>&, double);

HostQuat SlerpShorter(const HostQuat& a, HostQuat b, double u) {
    double dot = Dot(a, b);
    if (dot < 0) {
        b = {0.0f - b.x, 0.0f - b.y, 0.0f - b.z, 0.0f - b.w};  // no -0
        dot = -dot;
    }
    double wa = 1 - u, wb = u;
    if (dot < kNearlyParallel) {
        const double theta = portable::Acos(std::min(dot, 1.0));
        wa = portable::Sin((1 - u) * theta) / portable::Sin(theta);
        wb = portable::Sin(u * theta) / portable::Sin(theta);
    }
    const double q[4] = {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    return {float(q[0] / length), float(q[1] / length), float(q[2] / length), float(q[3] / length)};
}

// The share u of the way from key `span` to the next at t, or -1 at or
// before the key and 2 at or after the next (where the value is a key's).
template <class Key>
double ShareOf(const std::vector<Key>& keys, size_t span, double t) {
    if (keys.size() < 2 || t <= keys[span].time) return -1;
    if (t >= keys[span + 1].time) return 2;
    return (t - keys[span].time) / (double(keys[span + 1].time) - keys[span].time);
}

PositionCurve::PositionCurve(std::vector<PositionKey> keys, bool smooth) : keys_(std::move(keys)), smooth_(smooth) {
    if (!smooth_ || keys_.size() < 2) return;
    before_.resize(keys_.size() - 1);
    after_.resize(keys_.size() - 1);
    for (const Run& run : Runs(keys_)) {
        for (size_t i = run.begin; i + 1 < run.end; ++i) {
            const Vec third = i + 2 < run.end ? KeyPoint(keys_[i + 2]) : Vec{};
            const Vec first = i > run.begin ? KeyPoint(keys_[i - 1]) : Vec{};
            before_[i] = i > run.begin ? first : EndPoint(KeyPoint(keys_[i]), KeyPoint(keys_[i + 1]), i + 2 < run.end ? &third : nullptr);
            after_[i] = i + 2 < run.end ? third
                                        : EndPoint(KeyPoint(keys_[i + 1]), KeyPoint(keys_[i]), i > run.begin ? &first : nullptr);
        }
    }
}

Point PositionCurve::At(size_t span, double t) const {
    if (keys_.empty()) return {0, 0, 0};
    const double u = ShareOf(keys_, span, t);
    if (u < 0) return KeyPoint(keys_[span]);
    if (u > 1) return KeyPoint(keys_[span + 1]);
    const Vec a = KeyPoint(keys_[span]), b = KeyPoint(keys_[span + 1]);
    if (!smooth_) return Mix(a, b, 1 - u, u);
    return CatmullRom(before_[span], a, b, after_[span], u);
}

RotationCurve::RotationCurve(std::vector<RotationKey> keys) : keys_(std::move(keys)) {
    for (size_t i = 1; i < keys_.size(); ++i) {
        HostQuat& q = keys_[i].rotation;
        if (Dot(keys_[i - 1].rotation, q) < 0) q = {0.0f - q.x, 0.0f - q.y, 0.0f - q.z, 0.0f - q.w};  // no -0
    }
}

HostQuat RotationCurve::At(size_t span, double t) const {
    if (keys_.empty()) return {0, 0, 0, 1};
    const double u = ShareOf(keys_, span, t);
    if (u < 0) return keys_[span].rotation;
    if (u > 1) return keys_[span + 1].rotation;
    return SlerpShorter(keys_[span].rotation, keys_[span + 1].rotation, u);
}

FovCurve::FovCurve(std::vector<FovKey> keys, bool smooth) : keys_(std::move(keys)) {
    if (!smooth) return;
    slope_.assign(keys_.size(), 0.0);
    for (const Run& run : Runs(keys_)) FovSlopes(keys_, run, slope_);
}

double FovCurve::At(size_t span, double t) const {
    if (keys_.empty()) return 0;
    const double u = ShareOf(keys_, span, t);
    if (u < 0) return keys_[span].fov;
    if (u > 1) return keys_[span + 1].fov;
    const double y0 = keys_[span].fov, y1 = keys_[span + 1].fov;
    if (slope_.empty()) return y0 + (y1 - y0) * u;
    const double h = double(keys_[span + 1].time) - keys_[span].time;
    const double m0 = slope_[span] * h, m1 = slope_[span + 1] * h;
    // Cubic Hermite basis.
    const double u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * y0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * y1 + (u3 - u2) * m1;
}

std::vector<PositionKey> SmoothPositions(const std::vector<PositionKey>& keys, double rate) {
    const PositionCurve curve(keys, true);
    return Resample(keys, rate, curve, [](const Point& p) { return PositionKey{0, float(p[0]), float(p[1]), float(p[2])}; });
}

std::vector<RotationKey> SmoothRotations(const std::vector<RotationKey>& keys, double rate) {
    const RotationCurve curve(keys);
    return Resample(curve.Keys(), rate, curve, [](const HostQuat& q) { return RotationKey{0, q}; });
}

std::vector<FovKey> SmoothFov(const std::vector<FovKey>& keys, double rate) {
    const FovCurve curve(keys, true);
    return Resample(keys, rate, curve, [](double fov) { return FovKey{0, float(fov)}; });
}

}  // namespace pxr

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

// A stretch of keys [begin, end) whose times rise strictly.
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

// The run's keys and, between them, the grid's, each new key made by
// `between(i, u)`: u of the way (0 < u < 1) from key i to key i + 1.
template <class Key, class Between>
void ResampleRun(const std::vector<Key>& keys, Run run, double rate, std::vector<Key>& out, Between between) {
    const std::vector<float> grid = GridTimes(keys[run.begin].time, keys[run.end - 1].time, rate);
    size_t next = 0;  // the first grid time not yet written
    for (size_t i = run.begin; i < run.end; ++i) {
        out.push_back(keys[i]);  // given keys are kept exactly
        if (i + 1 == run.end) break;
        const double t0 = keys[i].time, t1 = keys[i + 1].time;
        for (; next < grid.size() && grid[next] < keys[i + 1].time; ++next) {
            if (grid[next] <= keys[i].time) continue;
            Key key = between(i, (grid[next] - t0) / (t1 - t0));
            key.time = grid[next];
            out.push_back(key);
        }
    }
}

template <class Key, class Between>
std::vector<Key> Resample(const std::vector<Key>& keys, double rate, Between between) {
    std::vector<Key> out;
    for (const Run& run : Runs(keys)) {
        ResampleRun(keys, run, rate, out, [&](size_t i, double u) { return between(run, i, u); });
    }
    return out;
}

// ---------------------------------------------------------------------------
// Positions: centripetal Catmull-Rom
// ---------------------------------------------------------------------------

Vec At(const PositionKey& k) { return {k.x, k.y, k.z}; }
Vec Mirror(const Vec& about, const Vec& p) { return {2 * about[0] - p[0], 2 * about[1] - p[1], 2 * about[2] - p[2]}; }
Vec Mix(const Vec& a, const Vec& b, double wa, double wb) {
    return {wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2]};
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

HostQuat Slerp(const HostQuat& a, const HostQuat& b, double u) {
    const double dot = Dot(a, b);  // not below 0: signs are matched first
    double wa = 1 - u, wb = u;
    if (dot < kNearlyParallel) {
        const double theta = portable::Acos(dot);
        wa = portable::Sin((1 - u) * theta) / portable::Sin(theta);
        wb = portable::Sin(u * theta) / portable::Sin(theta);
    }
    const double q[4] = {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    return {float(q[0] / length), float(q[1] / length), float(q[2] / length), float(q[3] / length)};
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

std::vector<PositionKey> SmoothPositions(const std::vector<PositionKey>& keys, double rate) {
    return Resample(keys, rate, [&](Run run, size_t i, double u) {
        const Vec p1 = At(keys[i]), p2 = At(keys[i + 1]);
        const Vec p0 = i > run.begin ? At(keys[i - 1]) : Mirror(p1, p2);
        const Vec p3 = i + 2 < run.end ? At(keys[i + 2]) : Mirror(p2, p1);
        const Vec p = CatmullRom(p0, p1, p2, p3, u);
        return PositionKey{0, float(p[0]), float(p[1]), float(p[2])};
    });
}

std::vector<RotationKey> SmoothRotations(const std::vector<RotationKey>& keys, double rate) {
    std::vector<RotationKey> matched = keys;
    for (size_t i = 1; i < matched.size(); ++i) {
        HostQuat& q = matched[i].rotation;
        if (Dot(matched[i - 1].rotation, q) < 0) q = {0.0f - q.x, 0.0f - q.y, 0.0f - q.z, 0.0f - q.w};  // no -0
    }
    return Resample(matched, rate, [&](Run, size_t i, double u) {
        return RotationKey{0, Slerp(matched[i].rotation, matched[i + 1].rotation, u)};
    });
}

std::vector<FovKey> SmoothFov(const std::vector<FovKey>& keys, double rate) {
    std::vector<double> slope(keys.size(), 0.0);
    for (const Run& run : Runs(keys)) FovSlopes(keys, run, slope);
    return Resample(keys, rate, [&](Run, size_t i, double u) {
        const double h = double(keys[i + 1].time) - keys[i].time;
        const double y0 = keys[i].fov, y1 = keys[i + 1].fov;
        const double m0 = slope[i] * h, m1 = slope[i + 1] * h;
        // Cubic Hermite basis.
        const double u2 = u * u, u3 = u2 * u;
        const double fov = (2 * u3 - 3 * u2 + 1) * y0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * y1 + (u3 - u2) * m1;
        return FovKey{0, float(fov)};
    });
}

}  // namespace pxr

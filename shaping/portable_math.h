// Sine, cosine and arc cosine that give the same bits wherever pxr is built.
//
// The C libraries differ in the last bit of sin and cos (glibc on Linux and
// MinGW's runtime on Windows do), and a last bit in double precision now and
// then moves a float in the file: pxr on Windows would then write other bytes
// than pxr on Linux from the same JSON. These use nothing but additions,
// multiplications, divisions and square roots, which IEEE 754 rounds the same
// everywhere, so both tools write the same file. The sources of pxr are built
// without contraction into fused multiply-adds for the same reason.
//
// Accuracy: within a few units in the last place of a double for the angles
// pxr meets (|x| up to a few turns), far below what a float in the file holds.
#pragma once

#include <cmath>

namespace pxr::portable {

inline constexpr double kPi = 3.14159265358979323846;

namespace detail {

// pi / 2 in three parts, the first two with trailing zero bits, so that
// n * part is exact for the n a few turns give (Cody and Waite's reduction).
inline constexpr double kHalfPi1 = 1.57079632673412561417e+00;
inline constexpr double kHalfPi2 = 6.07710050630396597660e-11;
inline constexpr double kHalfPi3 = 2.02226624879595063154e-21;

// sin r and cos r for |r| <= pi / 4 by their Taylor series, summed from the
// smallest term: the first term left out is below 1e-22.
inline double SinSeries(double r) {
    const double r2 = r * r;
    double sum = 0;
    for (int k = 21; k >= 3; k -= 2) sum = (sum + 1) * r2 / (-(k - 1.0) * k);
    return r + r * sum;
}
inline double CosSeries(double r) {
    const double r2 = r * r;
    double sum = 0;
    for (int k = 22; k >= 2; k -= 2) sum = (sum + 1) * r2 / (-(k - 1.0) * k);
    return 1 + sum;
}

// x = n pi / 2 + r with |r| <= pi / 4 (a little more for huge x, which pxr
// never passes: angles are taken modulo a turn first).
inline double Reduce(double x, long long& quadrant) {
    const double n = std::nearbyint(x * (2 / kPi));
    quadrant = static_cast<long long>(n);
    return ((x - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
}

// atan t for 0 <= t <= 1: t above tan(pi / 12) is moved below it by
// atan t = pi / 6 + atan((t sqrt 3 - 1) / (t + sqrt 3)), then the series.
inline double AtanUnit(double t) {
    constexpr double kSqrt3 = 1.73205080756887729353;
    constexpr double kTanPiOver12 = 0.26794919243112270647;
    double offset = 0;
    if (t > kTanPiOver12) {
        t = (t * kSqrt3 - 1) / (t + kSqrt3);
        offset = kPi / 6;
    }
    const double t2 = t * t;
    double sum = 0;
    for (int k = 41; k >= 3; k -= 2) sum = sum * -t2 + 1.0 / k;  // 1/3 - t2/5 + ... with alternating signs
    return offset + (t - t * t2 * sum);
}

}  // namespace detail

inline double Sin(double x) {
    long long quadrant = 0;
    const double r = detail::Reduce(x, quadrant);
    switch (quadrant & 3) {
        case 0: return detail::SinSeries(r);
        case 1: return detail::CosSeries(r);
        case 2: return -detail::SinSeries(r);
        default: return -detail::CosSeries(r);
    }
}

inline double Cos(double x) {
    long long quadrant = 0;
    const double r = detail::Reduce(x, quadrant);
    switch (quadrant & 3) {
        case 0: return detail::CosSeries(r);
        case 1: return -detail::SinSeries(r);
        case 2: return -detail::CosSeries(r);
        default: return detail::SinSeries(r);
    }
}

// For -1 <= x <= 1: acos x = 2 atan sqrt((1 - x) / (1 + x)), whose argument
// lies in 0 to 1 for x >= 0; below 0, acos x = pi - acos(-x).
inline double Acos(double x) {
    if (x < 0) return kPi - Acos(-x);
    return 2 * detail::AtanUnit(std::sqrt((1 - x) / (1 + x)));
}

inline double Tan(double x) { return Sin(x) / Cos(x); }

// atan2 from the unit-range atan: the smaller of |y| and |x| over the larger,
// then the octant's reflection and the signs.
inline double Atan2(double y, double x) {
    const double ay = std::fabs(y), ax = std::fabs(x);
    if (ax == 0 && ay == 0) return 0;
    double angle = ay <= ax ? detail::AtanUnit(ay / ax) : kPi / 2 - detail::AtanUnit(ax / ay);
    if (x < 0) angle = kPi - angle;
    return y < 0 ? -angle : angle;
}

}  // namespace pxr::portable

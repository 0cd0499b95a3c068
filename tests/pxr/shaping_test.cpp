// Shaping in `pxr build`: ease in and out (of the track and at a key), even
// timing and a look-at point, checked on the keys the build writes (and, for
// the view direction, as the plug-in's playback turns them into a pose), with
// values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "playback_samples.h"
#include "pxr_json.h"
#include "shaping.h"

namespace {

pxr::Track Built(const std::string& json) { return pxr::FromJsonText(json).tracks.at(0); }

const PositionKey& PositionAt(const pxr::Track& track, float time) {
    for (const PositionKey& k : track.position) {
        if (std::fabs(k.time - time) < 1e-3f) return k;
    }
    ADD_FAILURE() << "no position key at time " << time;
    return track.position.front();
}

// The track played at 240 Hz (and at every key), as the plug-in's playback poses it.
std::vector<pxr::PlaybackSample> At240Hz(const pxr::Track& track) {
    std::vector<float> times;
    const double end = track.rotation.back().time;
    for (double t = 0; t <= end; t += 30.0 / 240) times.push_back(static_cast<float>(t));
    return pxr::SamplePlayback(track, 1, times);
}

// Where playback has the camera at `time` (1/30 s).
Vector3 PlayedAt(const pxr::Track& track, float time) {
    const std::vector<pxr::PlaybackSample> samples = pxr::SamplePlayback(track, 1, {time});
    const auto nearest = std::min_element(samples.begin(), samples.end(), [&](const auto& a, const auto& b) {
        return std::fabs(a.time - time) < std::fabs(b.time - time);
    });
    EXPECT_NEAR(nearest->time, time, 1e-4);
    return nearest->position;
}

// The angle between the view and the way to `at` from where the camera is.
double AimError(const pxr::PlaybackSample& s, const std::array<double, 3>& at) {
    const double d[3] = {at[0] - s.position.x, at[1] - s.position.y, at[2] - s.position.z};
    const double f[3] = {s.forward.x, s.forward.y, s.forward.z};
    const double cross[3] = {f[1] * d[2] - f[2] * d[1], f[2] * d[0] - f[0] * d[2], f[0] * d[1] - f[1] * d[0]};
    const double dot = f[0] * d[0] + f[1] * d[1] + f[2] * d[2];
    return std::atan2(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]), dot);
}

// The source time an ease of `in` and `out` (1/30 s) over a stretch of
// `length` has covered `t` into it: the cruise v = L / (L - in/2 - out/2),
// each ramp v S (u^3 - u^4 / 2).
double Eased(double t, double length, double in, double out) {
    const double v = length / (length - in / 2 - out / 2);
    const auto ramp = [](double u) { return u * u * u - u * u * u * u / 2; };
    if (t < in) return v * in * ramp(t / in);
    if (t <= length - out) return v * (in / 2 + t - in);
    return length - v * out * ramp((length - t) / out);
}

// Units per second between consecutive position keys (keys at one time skipped).
std::vector<double> Speeds(const pxr::Track& track) {
    std::vector<double> speeds;
    for (size_t i = 1; i < track.position.size(); ++i) {
        const PositionKey& a = track.position[i - 1];
        const PositionKey& b = track.position[i];
        if (b.time == a.time) continue;
        const double d = std::sqrt(double(b.x - a.x) * (b.x - a.x) + double(b.y - a.y) * (b.y - a.y) +
                                   double(b.z - a.z) * (b.z - a.z));
        speeds.push_back(d / (double(b.time) - a.time) * 30);
    }
    return speeds;
}

// A level track along +x at 10 units a second for 4 s.
std::string Line(const std::string& shaping, const std::string& middleKey = "") {
    return R"({"tracks": [{"name": "line", )" + shaping + R"(
        "rotation": [{"seconds": 0, "angles": [0, 0, 0]}, {"seconds": 4, "angles": [0, 0, 0]}],
        "position": [{"seconds": 0, "pos": [0, 0, 0]}, )" + middleKey + R"({"seconds": 4, "pos": [40, 0, 0]}]}]})";
}

// ---------------------------------------------------------------------------
// Ease
// ---------------------------------------------------------------------------

// In and out over 1 s each of 4 s: the speed ramps take 1 s of source time
// off, so the cruise is 4 / 3 of the source's speed. Half a second in, the
// ramp has covered (4/3) * 1 s * (0.5^3 - 0.5^4 / 2) = 0.125 s of the source:
// 1.25 units. One second in, (4/3) * 0.5 s: 6.667 units. Between keys too:
// at 240 Hz playback is within 1e-3 of the eased line everywhere, with keys
// only where the speed changes (none over the cruise, where the old build
// wrote 30 a second).
TEST(Shaping, EaseInAndOutStartsAndStopsAtRestWithTheDurationKept) {
    const pxr::Track track = Built(Line(R"("ease": {"in": 1, "out": 1},)"));
    EXPECT_EQ(track.position.back().time, 120.0f);
    EXPECT_EQ(track.rotation.back().time, 120.0f);
    EXPECT_NEAR(PlayedAt(track, 15).x, 1.25f, 1e-3);
    EXPECT_NEAR(PlayedAt(track, 30).x, 6.6666667f, 1e-3);
    EXPECT_NEAR(PlayedAt(track, 60).x, 20.0f, 1e-3);
    EXPECT_NEAR(PlayedAt(track, 105).x, 40 - 1.25f, 1e-3);
    double worst = 0;
    for (const pxr::PlaybackSample& s : At240Hz(track)) {
        worst = std::max(worst, std::fabs(s.position.x - 10 * Eased(s.time, 120, 30, 30) / 30));
    }
    EXPECT_LT(worst, 1e-3);
    // (60 is where the whole way was first halved.)
    for (const PositionKey& k : track.position) EXPECT_TRUE(k.time <= 30 || k.time >= 90 || k.time == 60) << k.time;

    // From rest: the speed rises step by step up to the cruise of 13.33.
    const std::vector<double> speeds = Speeds(track);
    for (size_t i = 1; i < speeds.size() && track.position[i + 1].time <= 30; ++i) EXPECT_GT(speeds[i], speeds[i - 1]) << i;
    EXPECT_LT(speeds.front(), 0.5);
    EXPECT_LT(speeds.back(), 0.5);
}

// A key's own ease is a stop at the key: it is reached at its own time, at
// rest. The stretch 0 - 2 s eases out over 0.5 s: cruise 2 / 1.75 = 8/7, and
// at 1.9 s it is 2 - (8/7) * 0.5 * (0.2^3 - 0.2^4 / 2) = 1.99589 s of the
// source along, 19.95886 units; the same after it.
TEST(Shaping, AKeysEaseStopsAtTheKeyAtItsOwnTime) {
    const pxr::Track track = Built(Line("", R"({"seconds": 2, "pos": [20, 0, 0], "ease": 0.5}, )"));
    EXPECT_EQ(PositionAt(track, 60).x, 20.0f);
    EXPECT_NEAR(PlayedAt(track, 57).x, 19.958857f, 1e-3);
    EXPECT_NEAR(PlayedAt(track, 63).x, 20.041143f, 1e-3);
    double worst = 0;
    for (const pxr::PlaybackSample& s : At240Hz(track)) {
        const double x = s.time <= 60 ? 10 * Eased(s.time, 60, 0, 15) / 30 : 20 + 10 * Eased(s.time - 60, 60, 15, 0) / 30;
        worst = std::max(worst, std::fabs(s.position.x - x));
    }
    EXPECT_LT(worst, 1e-3);
    // At rest at the key: 1/240 s either side it has gone (8/7) * 0.5 s * ((1/120)^3 - ...) of a second, nothing.
    EXPECT_NEAR(PlayedAt(track, 60 - 0.125f).x, 20.0f, 1e-4);
    EXPECT_NEAR(PlayedAt(track, 60 + 0.125f).x, 20.0f, 1e-4);
    EXPECT_NEAR(PlayedAt(track, 15).x, 10 * 8.0 / 7 * 0.5, 1e-3);  // no ease in at the start: full cruise at once
}

// ---------------------------------------------------------------------------
// Even timing
// ---------------------------------------------------------------------------

// 10 units along x in four keys at 0, 1, 1.5 and 6 s: playback would go
// 1, 16 and 0.22 units a second. Re-timed: 10 / 6 all the way, and the
// rotation key that was at x = 9 (1.5 s) moves to where x = 9 is now reached,
// 9 / 10 of 6 s.
TEST(Shaping, EvenTimingMovesAtOneSpeedAndTakesTheOtherKeysAlong) {
    const pxr::Track track = Built(R"({"tracks": [{"name": "even", "timing": "even",
        "rotation": [{"seconds": 0, "angles": [0, 0, 0]}, {"seconds": 1.5, "angles": [0, 0, 90]},
                     {"seconds": 6, "angles": [0, 0, 90]}],
        "position": [{"seconds": 0, "pos": [0, 0, 0]}, {"seconds": 1, "pos": [1, 0, 0]},
                     {"seconds": 1.5, "pos": [9, 0, 0]}, {"seconds": 6, "pos": [10, 0, 0]}],
        "fov": [{"seconds": 1, "fov": 50}, {"seconds": 6, "fov": 70}]}]})");
    for (const double speed : Speeds(track)) EXPECT_NEAR(speed, 10.0 / 6, 1e-4);
    EXPECT_EQ(track.position.back().time, 180.0f);
    bool found = false;
    for (const RotationKey& k : track.rotation) found |= std::fabs(k.time - 162.0f) < 1e-3f && k.rotation.z > 0.7f;
    EXPECT_TRUE(found) << "the 90-degree key should be at 5.4 s";
    EXPECT_NEAR(track.fov.front().time, 18.0f, 1e-3);  // x = 1 was at 1 s, is now at 0.6 s
}

// A cut is a jump, not a way travelled: 2 units, a cut at 1 s, then 8 more
// units in 3 s make 10 units at 2.5 a second, with the cut at 2 / 10 of 4 s.
TEST(Shaping, EvenTimingKeepsACutAndDoesNotCountItsJump) {
    const pxr::Track track = Built(R"({"tracks": [{"name": "cut", "timing": "even",
        "rotation": [{"seconds": 0, "angles": [0, 0, 0]}, {"seconds": 4, "angles": [0, 0, 0]}],
        "position": [{"seconds": 0, "pos": [0, 0, 0]}, {"seconds": 1, "pos": [2, 0, 0]},
                     {"seconds": 1, "pos": [50, 0, 0]}, {"seconds": 4, "pos": [58, 0, 0]}]}]})");
    for (const double speed : Speeds(track)) EXPECT_NEAR(speed, 2.5, 1e-3);
    size_t cut = 0;
    for (size_t i = 1; i < track.position.size(); ++i) {
        if (track.position[i].time == track.position[i - 1].time) cut = i;
    }
    ASSERT_GT(cut, 0u);
    EXPECT_NEAR(track.position[cut].time, 24.0f, 1e-3);
    EXPECT_EQ(track.position[cut - 1].x, 2.0f);
    EXPECT_EQ(track.position[cut].x, 50.0f);
}

// Ease on top of even timing: the even path (10 units in 6 s) is eased in and
// out over 1 s, so the cruise is 6 / 5 of its speed. At 0.5 s the ease has
// covered (6/5) * 1 s * (0.5^3 - 0.5^4 / 2) = 0.1125 s of the even path:
// 0.1875 units. (Easing the given keys first and timing them evenly after
// would put the camera at 0.405.)
TEST(Shaping, EaseActsOnTheEvenlyTimedPath) {
    const pxr::Track track = Built(R"({"tracks": [{"name": "both", "timing": "even", "ease": {"in": 1, "out": 1},
        "rotation": [{"seconds": 0, "angles": [0, 0, 0]}, {"seconds": 6, "angles": [0, 0, 0]}],
        "position": [{"seconds": 0, "pos": [0, 0, 0]}, {"seconds": 1, "pos": [1, 0, 0]},
                     {"seconds": 1.5, "pos": [9, 0, 0]}, {"seconds": 6, "pos": [10, 0, 0]}]}]})");
    EXPECT_NEAR(PlayedAt(track, 15).x, 0.1875f, 1e-3);
    EXPECT_NEAR(PlayedAt(track, 90).x, 5.0f, 1e-3);
    double worst = 0;
    for (const pxr::PlaybackSample& s : At240Hz(track)) {
        worst = std::max(worst, std::fabs(s.position.x - 10 * Eased(s.time, 180, 30, 30) / 180));
    }
    EXPECT_LT(worst, 1e-3);
}

// A stop keeps its duration: 10 units in 2 s, 2 s standing still while the
// camera turns, 20 units in 2 s. Moving 30 units in the 4 s not spent standing
// is 7.5 a second: the stop starts at 10 / 7.5 = 1.333 s and ends 2 s later,
// and the turn keeps its 2 s.
TEST(Shaping, EvenTimingKeepsTheDurationOfAStop) {
    const pxr::Track track = Built(R"({"tracks": [{"name": "stop", "timing": "even",
        "rotation": [{"seconds": 0, "angles": [0, 0, 0]}, {"seconds": 2, "angles": [0, 0, 0]},
                     {"seconds": 4, "angles": [0, 0, 90]}, {"seconds": 6, "angles": [0, 0, 90]}],
        "position": [{"seconds": 0, "pos": [0, 0, 0]}, {"seconds": 2, "pos": [10, 0, 0]},
                     {"seconds": 4, "pos": [10, 0, 0]}, {"seconds": 6, "pos": [30, 0, 0]}]}]})");
    for (const double speed : Speeds(track)) EXPECT_TRUE(std::fabs(speed - 7.5) < 1e-3 || speed < 1e-6) << speed;
    float lastLevel = -1, firstTurned = 1e9f;
    for (const RotationKey& k : track.rotation) {
        if (k.rotation.w == 1.0f) lastLevel = std::max(lastLevel, k.time);
        if (std::fabs(k.rotation.z - 0.70710678f) < 1e-6f) firstTurned = std::min(firstTurned, k.time);
    }
    EXPECT_NEAR(lastLevel, 40.0f, 1e-3);
    EXPECT_NEAR(firstTurned, 100.0f, 1e-3);
    EXPECT_EQ(track.rotation.back().time, 180.0f);
    EXPECT_NEAR(PositionAt(track, 40).x, 10.0f, 1e-4);
    EXPECT_NEAR(PositionAt(track, 100).x, 10.0f, 1e-4);
}

// A smoothed curve through keys bunched at one end: the speed along the path
// playback draws is one within 1 %.
TEST(Shaping, EvenTimingOnASmoothCurveOfBadlySpacedKeys) {
    const pxr::Track track = Built(R"({"tracks": [{"name": "curve", "timing": "even", "smooth": {"rate": 30},
        "rotation": [{"seconds": 0, "angles": [0, 0, 0]}, {"seconds": 8, "angles": [0, 0, 0]}],
        "position": [{"seconds": 0, "pos": [0, 0, 0]}, {"seconds": 0.3, "pos": [10, 2, 0]},
                     {"seconds": 0.5, "pos": [15, 10, 3]}, {"seconds": 7, "pos": [12, 20, 3]},
                     {"seconds": 8, "pos": [0, 25, 0]}]}]})");
    const std::vector<double> speeds = Speeds(track);
    double mean = 0;
    for (const double s : speeds) mean += s;
    mean /= double(speeds.size());
    for (size_t i = 0; i < speeds.size(); ++i) EXPECT_NEAR(speeds[i] / mean, 1.0, 0.01) << i;
    EXPECT_EQ(track.position.front().time, 0.0f);
    EXPECT_EQ(track.position.back().time, 240.0f);
}

// Keys on a circle of radius 10, 5 degrees apart, bunched in time (the n-th
// of 72 at 8 (n / 72)^3 s), smoothed and timed evenly: at 240 Hz the camera
// is on the circle and at the angle of one turn in 8 s, 2 pi t / 8, within
// 1e-3. Following the smooth curve at four times the track's rate in the old
// time made it angular (turns of 0, 0, 2.2, 0, 0, 8.1 degrees from one key to
// the next).
TEST(Shaping, EvenTimingFollowsTheSmoothCurveByItsLength) {
    std::string keys;
    constexpr double kPi = 3.14159265358979323846;
    for (int n = 0; n <= 72; ++n) {
        const double a = 2 * kPi * n / 72, u = n / 72.0;
        char key[160];
        std::snprintf(key, sizeof key, R"(%s{"seconds": %.9g, "pos": [%.9g, %.9g, 0]})", n ? ", " : "", 8 * u * u * u,
                      10 * std::sin(a), 10 - 10 * std::cos(a));
        keys += key;
    }
    const pxr::Track track = Built(R"({"tracks": [{"name": "ring", "timing": "even", "smooth": {"rate": 30},
        "rotation": [{"seconds": 0, "angles": [0, 0, 0]}, {"seconds": 8, "angles": [0, 0, 0]}],
        "position": [)" + keys + "]}]}");
    double worst = 0;
    for (const pxr::PlaybackSample& s : At240Hz(track)) {
        const double a = 2 * kPi * s.time / 240;
        worst = std::max(worst, std::hypot(s.position.x - 10 * std::sin(a), s.position.y - (10 - 10 * std::cos(a))));
    }
    EXPECT_LT(worst, 1e-3);
}

// Keys half a millisecond apart between two ordinary stretches are a cut: the
// 45-unit jump is no way travelled (it was a 2.8 s glide). 10 units in 2 s,
// the jump, 10 more in 2 s: 20 units in the 3.9995 s not spent on the jump,
// 5.000625 a second, the jump at 2 s as before.
TEST(Shaping, EvenTimingTakesKeysCloserThanAFrameForACut) {
    const pxr::Track track = Built(R"({"tracks": [{"name": "cut", "timing": "even",
        "rotation": [{"seconds": 0, "angles": [0, 0, 0]}, {"seconds": 4, "angles": [0, 0, 0]}],
        "position": [{"seconds": 0, "pos": [0, 0, 0]}, {"seconds": 1, "pos": [1, 0, 0]},
                     {"seconds": 2, "pos": [10, 0, 0]}, {"seconds": 2.0005, "pos": [55, 0, 0]},
                     {"seconds": 4, "pos": [65, 0, 0]}]}]})");
    EXPECT_NEAR(PlayedAt(track, 30).x, 5.0f, 1e-3);
    EXPECT_NEAR(PlayedAt(track, 59.9f).x, 9.98458f, 1e-3);
    EXPECT_NEAR(PlayedAt(track, 90).x, 60.0f, 1e-3);
}

// ---------------------------------------------------------------------------
// Look-at point
// ---------------------------------------------------------------------------

// Around and over a point, eased and smoothed: at 240 Hz the view as
// playback poses it points at the point within 1e-3 rad; the rotation key
// after the position keys stays as given.
TEST(Shaping, LookAtPointsTheViewAtThePointBetweenKeys) {
    const pxr::Track track = Built(R"({"tracks": [{"name": "look", "lookAt": [3, 20, -6],
        "smooth": {"rate": 30}, "ease": {"in": 1, "out": 0.5},
        "rotation": [{"seconds": 0, "angles": [0, 0, 0]}, {"seconds": 8, "angles": [10, 0, 0]}],
        "position": [{"seconds": 0, "pos": [0, 0, 0]}, {"seconds": 2, "pos": [18, 14, 2]},
                     {"seconds": 4, "pos": [5, 38, 9]}, {"seconds": 6, "pos": [3, 21, 14]}]}]})");
    EXPECT_EQ(track.rotation.back().time, 240.0f);
    EXPECT_NEAR(track.rotation.back().rotation.x, std::sin(5 * 3.14159265358979 / 180), 1e-6);
    size_t checked = 0;
    for (const pxr::PlaybackSample& s : At240Hz(track)) {
        if (s.time > track.position.back().time) continue;  // the turn to the last rotation key
        EXPECT_LT(AimError(s, {3, 20, -6}), 1e-3) << s.time;
        ++checked;
    }
    EXPECT_GT(checked, 1200u);
}

// A point passed closely: the camera runs along x past a point 0.5 to its
// side, and the view swings through half a turn in a fraction of a second.
// Keys only at the 30 a second of old left the view 0.42 rad off between
// them; now it is within 1e-3 rad at 240 Hz, with keys dense only around the
// pass.
TEST(Shaping, LookAtHoldsAPointPassedCloselyBetweenKeys) {
    const pxr::Track track = Built(R"({"tracks": [{"name": "pass", "lookAt": [0, 0.5, 0],
        "position": [{"seconds": 0, "pos": [-20, 0, 0]}, {"seconds": 4, "pos": [20, 0, 0]}]}]})");
    double worst = 0;
    for (const pxr::PlaybackSample& s : At240Hz(track)) worst = std::max(worst, AimError(s, {0, 0.5, 0}));
    EXPECT_LT(worst, 1e-3);
    size_t nearPass = 0;
    for (const RotationKey& k : track.rotation) nearPass += std::fabs(k.time - 60) < 6;
    EXPECT_GT(nearPass, track.rotation.size() / 2) << track.rotation.size();
    EXPECT_LT(track.rotation.size(), 2000u);
}

// The view held on one point for the first 3 s and on another from 5 s on;
// between them the given key at 4 s turns it, and the one at 1 s gives way.
TEST(Shaping, LookAtPointsInTurnOverTheirRanges) {
    const pxr::Track track = Built(R"({"tracks": [{"name": "two", "smooth": {"rate": 10},
        "lookAt": [{"at": [-10, 10, 0], "to": 3}, {"at": [10, 30, -5], "from": 5}],
        "rotation": [{"seconds": 1, "angles": [0, 0, 45]}, {"seconds": 4, "angles": [0, 0, 0]}],
        "position": [{"seconds": 0, "pos": [0, 0, 0]}, {"seconds": 8, "pos": [0, 40, 0]}]}]})");
    bool keptAt4 = false;
    for (const RotationKey& k : track.rotation) {
        EXPECT_FALSE(k.time > 90 && k.time < 150 && k.time != 120) << k.time;
        keptAt4 |= k.time == 120 && k.rotation.w == 1.0f;
    }
    EXPECT_TRUE(keptAt4);
    size_t checked = 0;
    for (const pxr::PlaybackSample& s : At240Hz(track)) {
        const bool first = s.time <= 90, second = s.time >= 150;
        if (!first && !second) continue;
        EXPECT_LT(AimError(s, first ? std::array<double, 3>{-10, 10, 0} : std::array<double, 3>{10, 30, -5}), 1e-3)
            << s.time;
        ++checked;
    }
    EXPECT_GE(checked, 2u * 721);  // 240 a second over 0 - 3 s and 5 - 8 s
}

// ---------------------------------------------------------------------------
// The start pose
// ---------------------------------------------------------------------------

// "startPose": "first key" plays every key as seen from the first pose: the
// track starts at the free camera's pose, and the rest follows in its frame.
// The first pose looks along -x (yaw 90) from (1, 2, 3); a move of 10 along
// +y is then 10 to the camera's right, and pitching up by 30 at the same yaw
// a pitch of 30 in the camera's own frame, qz(90)^-1 qz(90) qx(30) =
// (sin 15, 0, 0, cos 15) (the other order would turn about y).
TEST(Shaping, StartPoseFirstKeyPlaysFromTheFramedPose) {
    const pxr::Track track = Built(R"({"tracks": [{"name": "framed", "startPose": "first key",
        "rotation": [{"seconds": 0, "angles": [0, 0, 90]}, {"seconds": 1, "angles": [30, 0, 90]}],
        "position": [{"seconds": 0, "pos": [1, 2, 3]}, {"seconds": 1, "pos": [1, 12, 3]}]}]})");
    ASSERT_EQ(track.rotation.size(), 2u);
    ASSERT_EQ(track.position.size(), 2u);
    const HostQuat start = track.rotation[0].rotation, end = track.rotation[1].rotation;
    EXPECT_EQ(start.x, 0.0f);
    EXPECT_EQ(start.y, 0.0f);
    EXPECT_EQ(start.z, 0.0f);
    EXPECT_EQ(start.w, 1.0f);
    EXPECT_NEAR(end.x, 0.25881905f, 1e-6);
    EXPECT_NEAR(end.y, 0.0f, 1e-6);
    EXPECT_NEAR(end.z, 0.0f, 1e-6);
    EXPECT_NEAR(end.w, 0.96592583f, 1e-6);
    EXPECT_EQ(track.position[0].x, 0.0f);
    EXPECT_NEAR(track.position[1].x, 10.0f, 1e-5);
    EXPECT_NEAR(track.position[1].y, 0.0f, 1e-5);
    EXPECT_NEAR(track.position[1].z, 0.0f, 1e-5);
}

// No roll: the camera's right stays level however it pitches and turns.
TEST(Shaping, LookAlongKeepsTheHorizonLevel) {
    for (const auto& d : {std::array<double, 3>{1, 1, -1}, {-3, -0.5, 2}, {0, 0, -1}, {0.2, -4, 0}}) {
        const HostQuat q = pxr::LookAlong(d[0], d[1], d[2]);
        // Row 0 of the rotation matrix: the camera's right.
        const double rightZ = 2 * (double(q.x) * q.z - double(q.w) * q.y);
        EXPECT_NEAR(rightZ, 0.0, 1e-6) << d[0] << " " << d[1] << " " << d[2];
    }
}

// ---------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------

// The keys a list gets are bounded: a thousand turns of radius 10000 in 10 s
// (keys a third of a turn apart, smoothed), eased, would need some 4.5
// million keys to stay within the tolerance of the curve (a chord every
// 1.4e-3 rad); the build refuses it rather than write them.
TEST(Shaping, RefusesMoreKeysThanTheBound) {
    std::string ring;
    for (int n = 0; n <= 3000; ++n) {
        const double a = 2 * 3.14159265358979323846 * n / 3;
        char key[160];
        std::snprintf(key, sizeof key, R"(%s{"seconds": %.9g, "pos": [%.9g, %.9g, 0]})", n ? ", " : "", n / 300.0,
                      1e4 * std::sin(a), 1e4 - 1e4 * std::cos(a));
        ring += key;
    }
    try {
        pxr::FromJsonText(R"({"tracks": [{"name": "spin", "smooth": {"rate": 30}, "ease": {"in": 1, "out": 1},
            "rotation": [{"seconds": 0, "angles": [0, 0, 0]}, {"seconds": 10, "angles": [0, 0, 0]}],
            "position": [)" + ring + "]}]}");
        ADD_FAILURE() << "not refused";
    } catch (const pxr::BuildError& e) {
        EXPECT_EQ(std::string(e.what()), "/tracks/0: shaping would make more than 1000000 keys in a list");
    }
}

TEST(Shaping, RefusesWhatCannotBeMetWithThePathOfWhatAskedForIt) {
    const std::string still = R"({"tracks": [{"name": "s", "timing": "even",
        "rotation": [{"seconds": 0, "angles": [0, 0, 0]}, {"seconds": 2, "angles": [0, 0, 90]}],
        "position": [{"seconds": 0, "pos": [1, 1, 1]}, {"seconds": 2, "pos": [1, 1, 1]}]}]})";
    const std::string lookAtStart = R"({"tracks": [{"name": "s", "lookAt": [0, 0, 0],
        "position": [{"seconds": 0, "pos": [0, 0, 0]}, {"seconds": 2, "pos": [1, 1, 1]}]}]})";
    const std::string lookAtNoPositions = R"({"tracks": [{"name": "s", "lookAt": [0, 5, 0]}]})";
    const struct {
        std::string json;
        std::string expected;
    } cases[] = {
        {Line(R"("ease": {"in": 3, "out": 2},)"), "/tracks/0/ease: easing over 3 s and 2 s does not fit between 0 s and 4 s"},
        {Line(R"("ease": {"in": -1},)"), "/tracks/0/ease/in: -1 s of easing is below 0"},
        {Line(R"("ease": {"inn": 1},)"), "/tracks/0/ease/inn: unknown field"},
        {Line(R"("ease": {"in": 1.5},)", R"({"seconds": 2, "pos": [20, 0, 0], "ease": 0.6}, )"),
         "/tracks/0/ease: easing over 1.5 s and 0.6 s does not fit between 0 s and 2 s"},
        {Line(R"("timing": "fast",)"), "/tracks/0/timing: expected \"even\""},
        {still, "/tracks/0/timing: even timing needs a camera that moves"},
        {lookAtStart, "/tracks/0/lookAt: the camera is at the look-at point at 0 s"},
        {lookAtNoPositions, "/tracks/0/lookAt: a look-at point needs position keys"},
        {Line(R"("lookAt": [1, 2],)"), "/tracks/0/lookAt: expected an array of 3 numbers"},
        {Line(R"("lookAt": [{"at": [0, 9, 0], "to": 2}, {"at": [0, 9, 0], "from": 1.5}],)"),
         "/tracks/0/lookAt/1: its range overlaps the one of /tracks/0/lookAt/0"},
        {Line(R"("lookAt": [{"at": [0, 9, 0], "from": 3, "to": 2}],)"),
         "/tracks/0/lookAt/0: its range runs backwards, from 3 s to 2 s"},
        {Line(R"("lookAt": [{"at": [0, 9, 0], "from": 5, "to": 6}],)"),
         "/tracks/0/lookAt/0: no position key lies in its range, 5 s to 6 s"},
        {Line(R"("lookAt": [{"at": [0, 9, 0], "by": 6}],)"), "/tracks/0/lookAt/0/by: unknown field"},
        {R"({"tracks": [{"name": "s", "position": [{"seconds": 0, "pos": [0, 0, 0]}]}]})",
         "/tracks/0: missing \"rotation\""},
        {Line(R"("startPose": "origin",)"), "/tracks/0/startPose: expected \"first key\""},
    };
    for (const auto& c : cases) {
        try {
            pxr::FromJsonText(c.json);
            ADD_FAILURE() << "not refused: " << c.expected;
        } catch (const pxr::BuildError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(c.expected)) << e.what();
        }
    }
}

}  // namespace

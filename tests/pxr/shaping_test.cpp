// Shaping in `pxr build`: ease in and out (of the track and at a key), even
// timing and a look-at point, checked on the keys the build writes (and, for
// the view direction, as the plug-in's playback turns them into a pose), with
// values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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
// 1.25 units. One second in, (4/3) * 0.5 s: 6.667 units.
TEST(Shaping, EaseInAndOutStartsAndStopsAtRestWithTheDurationKept) {
    const pxr::Track track = Built(Line(R"("ease": {"in": 1, "out": 1},)"));
    ASSERT_EQ(track.position.size(), 121u);  // 30 a second without "smooth"
    EXPECT_EQ(track.position.back().time, 120.0f);
    EXPECT_EQ(track.rotation.back().time, 120.0f);
    EXPECT_NEAR(PositionAt(track, 15).x, 1.25f, 1e-4);
    EXPECT_NEAR(PositionAt(track, 30).x, 6.6666667f, 1e-4);
    EXPECT_NEAR(PositionAt(track, 60).x, 20.0f, 1e-4);
    EXPECT_NEAR(PositionAt(track, 105).x, 40 - 1.25f, 1e-4);

    // From rest: the first step covers (4/3) * (1/30 s) * ((1/30)^3 - (1/30)^4 / 2)
    // of a second of the source, 0.0146 units a second; then the speed rises
    // step by step up to the cruise of 13.33.
    const std::vector<double> speeds = Speeds(track);
    EXPECT_NEAR(speeds.front(), 0.01457, 1e-4);
    for (size_t i = 1; i < 30; ++i) EXPECT_GT(speeds[i], speeds[i - 1]) << i;
    EXPECT_NEAR(speeds[59], 40.0 / 3, 1e-2);
    EXPECT_NEAR(speeds.back(), 0.01457, 1e-4);
}

// A key's own ease is a stop at the key: it is reached at its own time, at
// rest. The stretch 0 - 2 s eases out over 0.5 s: cruise 2 / 1.75 = 8/7, and
// at 1.9 s it is 2 - (8/7) * 0.5 * (0.2^3 - 0.2^4 / 2) = 1.99589 s of the
// source along, 19.95886 units; the same after it.
TEST(Shaping, AKeysEaseStopsAtTheKeyAtItsOwnTime) {
    const pxr::Track track = Built(Line("", R"({"seconds": 2, "pos": [20, 0, 0], "ease": 0.5}, )"));
    EXPECT_EQ(PositionAt(track, 60).x, 20.0f);
    EXPECT_EQ(track.position[60].time, 60.0f);
    EXPECT_NEAR(PositionAt(track, 57).x, 19.958857f, 1e-4);
    EXPECT_NEAR(PositionAt(track, 63).x, 20.041143f, 1e-4);
    const std::vector<double> speeds = Speeds(track);
    // The last step before it: (8/7) * 0.5 s * ((1/15)^3 - (1/15)^4 / 2) of the
    // source in 1/30 s, 0.0491 units a second; the same after it.
    EXPECT_NEAR(speeds[59], 0.0491, 1e-3);
    EXPECT_NEAR(speeds[60], 0.0491, 1e-3);
    EXPECT_NEAR(speeds[0], 10 * 8.0 / 7, 1e-3);  // no ease in at the start: full cruise at once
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
    EXPECT_NEAR(PositionAt(track, 15).x, 0.1875f, 1e-4);
    EXPECT_NEAR(PositionAt(track, 90).x, 5.0f, 1e-4);
    const std::vector<double> speeds = Speeds(track);
    EXPECT_NEAR(speeds[90], 10.0 / 6 * 6 / 5, 1e-3);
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

// ---------------------------------------------------------------------------
// Look-at point
// ---------------------------------------------------------------------------

// Around and over a point, eased and smoothed: at every key the view as
// playback poses it points at the point; the rotation key after the position
// keys stays as given.
TEST(Shaping, LookAtPointsTheViewAtThePointAtEveryKey) {
    const pxr::Track track = Built(R"({"tracks": [{"name": "look", "lookAt": [3, 20, -6],
        "smooth": {"rate": 30}, "ease": {"in": 1, "out": 0.5},
        "rotation": [{"seconds": 0, "angles": [0, 0, 0]}, {"seconds": 8, "angles": [10, 0, 0]}],
        "position": [{"seconds": 0, "pos": [0, 0, 0]}, {"seconds": 2, "pos": [18, 14, 2]},
                     {"seconds": 4, "pos": [5, 38, 9]}, {"seconds": 6, "pos": [3, 21, 14]}]}]})");
    EXPECT_EQ(track.rotation.size(), track.position.size() + 1);
    EXPECT_EQ(track.rotation.back().time, 240.0f);
    size_t checked = 0;
    for (const pxr::PlaybackSample& s : pxr::SamplePlayback(track, 1)) {
        if (s.time > 180) continue;
        const bool atKey = std::any_of(track.position.begin(), track.position.end(),
                                       [&](const PositionKey& k) { return std::fabs(k.time - s.time) < 1e-3f; });
        if (!atKey) continue;
        const double d[3] = {3 - s.position.x, 20 - s.position.y, -6 - s.position.z};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        EXPECT_NEAR(s.forward.x, d[0] / length, 1e-5) << s.time;
        EXPECT_NEAR(s.forward.y, d[1] / length, 1e-5) << s.time;
        EXPECT_NEAR(s.forward.z, d[2] / length, 1e-5) << s.time;
        ++checked;
    }
    EXPECT_EQ(checked, track.position.size());
}

// The view held on one point for the first 3 s and on another from 5 s on;
// between them the given key at 4 s turns it, and the one at 1 s gives way.
TEST(Shaping, LookAtPointsInTurnOverTheirRanges) {
    const pxr::Track track = Built(R"({"tracks": [{"name": "two", "smooth": {"rate": 10},
        "lookAt": [{"at": [-10, 10, 0], "to": 3}, {"at": [10, 30, -5], "from": 5}],
        "rotation": [{"seconds": 1, "angles": [0, 0, 45]}, {"seconds": 4, "angles": [0, 0, 0]}],
        "position": [{"seconds": 0, "pos": [0, 0, 0]}, {"seconds": 8, "pos": [0, 40, 0]}]}]})");
    size_t checked = 0;
    bool keptAt4 = false;
    for (const RotationKey& k : track.rotation) {
        EXPECT_FALSE(k.time > 90 && k.time < 150 && k.time != 120) << k.time;
        keptAt4 |= k.time == 120 && k.rotation.w == 1.0f;
    }
    EXPECT_TRUE(keptAt4);
    for (const pxr::PlaybackSample& s : pxr::SamplePlayback(track, 1)) {
        const bool first = s.time <= 90.001f, second = s.time >= 149.999f;
        if (!first && !second) continue;
        const double at[3] = {first ? -10.0 : 10.0, first ? 10.0 : 30.0, first ? 0.0 : -5.0};
        const double d[3] = {at[0] - s.position.x, at[1] - s.position.y, at[2] - s.position.z};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        EXPECT_NEAR(s.forward.x, d[0] / length, 1e-5) << s.time;
        EXPECT_NEAR(s.forward.y, d[1] / length, 1e-5) << s.time;
        EXPECT_NEAR(s.forward.z, d[2] / length, 1e-5) << s.time;
        ++checked;
    }
    EXPECT_EQ(checked, 31u + 31u);  // 10 keys a second over 0 - 3 s and 5 - 8 s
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

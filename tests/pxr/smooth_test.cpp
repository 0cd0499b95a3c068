// Smooth paths in `pxr build`: the curves' values worked out by hand, the
// given keys kept, cuts kept, and refusals of rates that make no sense.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "pxr_json.h"
#include "pxr_test_files.h"
#include "smooth.h"

namespace {

// One track of JSON with "smooth" at `rate` and the given lists.
std::string SmoothTrack(const std::string& rate, const std::string& lists) {
    return R"({"tracks": [{"name": "s", "smooth": {"rate": )" + rate + "}, " + lists + "}]}";
}

const std::string kLevelRotation = R"("rotation": [{"seconds": 0, "quat": [0, 0, 0, 1]}, {"seconds": 3, "quat": [0, 0, 0, 1]}])";

pxr::Track Built(const std::string& json) { return pxr::FromJsonText(json).tracks.at(0); }

template <class Key>
const Key& KeyAt(const std::vector<Key>& keys, float time) {
    for (const Key& k : keys) {
        if (std::fabs(k.time - time) < 1e-4f) return k;
    }
    ADD_FAILURE() << "no key at time " << time;
    return keys.front();
}

// ---------------------------------------------------------------------------
// Positions
// ---------------------------------------------------------------------------

// Keys on the x axis at 0, 1, 2, 11 one second apart. Between the second and
// the third, half way: knot intervals sqrt(1), sqrt(1), sqrt(9) give knots 0,
// 1, 2, 5 and, at 1.5, the pyramid A = (1.5, 1.5, 0.5), B = (1.5, 1.375),
// C = 1.4375. (Uniform knots would give 1.0, chordal ones 1.5.)
TEST(Smooth, PositionsFollowACentripetalCatmullRomSpline) {
    // Along each axis alike: the knot distances are taken in all three.
    const char* const axes[] = {"[%d, 0, 0]", "[0, %d, 0]", "[0, 0, %d]"};
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        std::string keys;
        const int along[] = {0, 1, 2, 11};
        for (int k = 0; k < 4; ++k) {
            char pos[32];
            std::snprintf(pos, sizeof pos, axes[axis], along[k]);
            keys += std::string(k ? ", " : "") + R"({"seconds": )" + std::to_string(k) + R"(, "pos": )" + pos + "}";
        }
        const pxr::Track track = Built(SmoothTrack("2", kLevelRotation + R"(, "position": [)" + keys + "]"));
        ASSERT_EQ(track.position.size(), 7u);  // 0, 0.5 ... 3 s
        const PositionKey& half = KeyAt(track.position, 45);
        const float value[] = {half.x, half.y, half.z};
        for (int other = 0; other < 3; ++other) EXPECT_NEAR(value[other], other == axis ? 1.4375f : 0.0f, 1e-5);
    }
}

// Two keys: the mirrored ends make the spline a straight line run evenly.
TEST(Smooth, TwoPositionKeysMakeAStraightEvenLine) {
    const pxr::Track track = Built(SmoothTrack("4", kLevelRotation + R"(, "position": [
        {"seconds": 1, "pos": [0, 0, 0]}, {"seconds": 2, "pos": [8, -4, 12]}])"));
    ASSERT_EQ(track.position.size(), 5u);  // 1, 1.25 ... 2 s: only between the list's own keys
    const PositionKey& quarter = KeyAt(track.position, 37.5f);
    EXPECT_NEAR(quarter.x, 2.0f, 1e-5);
    EXPECT_NEAR(quarter.y, -1.0f, 1e-5);
    EXPECT_NEAR(quarter.z, 3.0f, 1e-5);
}

// The given keys are in the dense list bit for bit, at the grid's places.
TEST(Smooth, GivenKeysAreKeptExactly) {
    const pxr::Track track = Built(SmoothTrack("10", R"(
        "rotation": [{"seconds": 0, "angles": [-10, 5, 30]}, {"seconds": 1, "angles": [20, 0, 100]},
                     {"seconds": 2, "angles": [0, 0, 0]}],
        "position": [{"seconds": 0, "pos": [0.1, 0.2, 0.3]}, {"seconds": 1, "pos": [7.7, 1e-3, -2]},
                     {"seconds": 2, "pos": [3, 3, 3]}],
        "fov": [{"seconds": 0, "fov": 33.3}, {"seconds": 1, "fov": 90.1}, {"seconds": 2, "fov": 12.5}])"));
    ASSERT_EQ(track.rotation.size(), 21u);
    ASSERT_EQ(track.position.size(), 21u);
    ASSERT_EQ(track.fov.size(), 21u);
    const PositionKey given[] = {{0, 0.1f, 0.2f, 0.3f}, {30, 7.7f, 1e-3f, -2}, {60, 3, 3, 3}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(std::memcmp(&track.position[k * 10], &given[k], sizeof(PositionKey)), 0) << k;
    }
    EXPECT_EQ(track.fov[10].fov, 90.1f);
    EXPECT_EQ(track.fov[20].fov, 12.5f);
    EXPECT_EQ(track.rotation[10].time, 30.0f);
}

// Keys at one time make a cut: each side is smoothed alone (two keys each, so
// straight lines here) and both keys of the cut stay, in order.
TEST(Smooth, ACutStaysACut) {
    const pxr::Track track = Built(SmoothTrack("2", kLevelRotation + R"(, "position": [
        {"seconds": 0, "pos": [0, 0, 0]}, {"seconds": 1, "pos": [10, 0, 0]},
        {"seconds": 1, "pos": [0, 0, 0]}, {"seconds": 2, "pos": [0, 10, 0]}])"));
    ASSERT_EQ(track.position.size(), 6u);
    const float times[] = {0, 15, 30, 30, 45, 60};
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(track.position[k].time, times[k]) << k;
    EXPECT_NEAR(track.position[1].x, 5.0f, 1e-5);
    EXPECT_EQ(track.position[2].x, 10.0f);
    EXPECT_EQ(track.position[3].x, 0.0f);
    EXPECT_NEAR(track.position[4].y, 5.0f, 1e-5);
    EXPECT_EQ(track.position[4].x, 0.0f);
}

// ---------------------------------------------------------------------------
// Rotations
// ---------------------------------------------------------------------------

// A quarter turn about Z over one second, sampled at a quarter: slerp gives
// 22.5 degrees, (0, 0, sin 11.25, cos 11.25); a normalised straight line
// would give z = 0.18738.
TEST(Smooth, RotationsAreSlerpedKeyToKey) {
    const pxr::Track track = Built(SmoothTrack("4", R"("rotation": [
        {"seconds": 0, "quat": [0, 0, 0, 1]}, {"seconds": 1, "quat": [0, 0, 0.70710678, 0.70710678]}])"));
    ASSERT_EQ(track.rotation.size(), 5u);
    const HostQuat& q = track.rotation[1].rotation;
    EXPECT_NEAR(q.z, 0.19509032f, 1e-6);
    EXPECT_NEAR(q.w, 0.98078528f, 1e-6);
}

// Yaw 170 then -170 is 20 degrees through 180, the shorter arc, though their
// quaternions lie on opposite sides: half way is yaw 180, (0, 0, +-1, 0); and
// the second key is stored with the sign nearer the first.
TEST(Smooth, RotationsTakeTheShorterArc) {
    const pxr::Track track = Built(SmoothTrack("2", R"("rotation": [
        {"seconds": 0, "angles": [0, 0, 170]}, {"seconds": 1, "angles": [0, 0, -170]}])"));
    ASSERT_EQ(track.rotation.size(), 3u);
    EXPECT_NEAR(std::fabs(track.rotation[1].rotation.z), 1.0f, 1e-6);
    EXPECT_NEAR(track.rotation[1].rotation.w, 0.0f, 1e-6);
    const HostQuat& first = track.rotation[0].rotation;
    const HostQuat& last = track.rotation[2].rotation;
    const float dot = first.x * last.x + first.y * last.y + first.z * last.z + first.w * last.w;
    EXPECT_GT(dot, 0.0f);
    EXPECT_NEAR(std::fabs(last.w), std::cos(85 * M_PI / 180), 1e-6);
}

// Yaw 170, -170, -150: each quaternion takes the sign nearer its predecessor
// as that one was stored (after its own flip), so the turn goes the short way
// all along: at 1.5 s yaw -160, |z| = sin 80, |w| = cos 80.
TEST(Smooth, ThreeRotationsAcrossTheSeamTurnTheShortWay) {
    const pxr::Track track = Built(SmoothTrack("2", R"("rotation": [
        {"seconds": 0, "angles": [0, 0, 170]}, {"seconds": 1, "angles": [0, 0, -170]},
        {"seconds": 2, "angles": [0, 0, -150]}])"));
    ASSERT_EQ(track.rotation.size(), 5u);
    const HostQuat& q = track.rotation[3].rotation;
    EXPECT_NEAR(std::fabs(q.z), std::sin(80 * M_PI / 180), 1e-5);
    EXPECT_NEAR(std::fabs(q.w), std::cos(80 * M_PI / 180), 1e-5);
    for (size_t k = 1; k < track.rotation.size(); ++k) {
        const HostQuat& earlier = track.rotation[k - 1].rotation;
        const HostQuat& later = track.rotation[k].rotation;
        const float dot = earlier.x * later.x + earlier.y * later.y + earlier.z * later.z + earlier.w * later.w;
        EXPECT_GT(dot, 0.9f) << k;
    }
}

// ---------------------------------------------------------------------------
// Field of view
// ---------------------------------------------------------------------------

// Keys 0 s: 70, 1 s: 40, 2 s: 40. Slopes (per 1/30 s): -1 at the start (the
// secant), 0 at the middle key (the secants -1 and 0 differ in sign), 0 at the
// end. Half way into the first span the Hermite cubic gives 0.5 * 70 + 0.125 *
// (-30) + 0.5 * 40 = 51.25; the second span stays at 40, where a spline would
// swing below it.
TEST(Smooth, FieldOfViewFollowsAMonotoneCubic) {
    const pxr::Track track = Built(SmoothTrack("10", kLevelRotation + R"(, "fov": [
        {"seconds": 0, "fov": 70}, {"seconds": 1, "fov": 40}, {"seconds": 2, "fov": 40}])"));
    ASSERT_EQ(track.fov.size(), 21u);
    EXPECT_NEAR(KeyAt(track.fov, 15).fov, 51.25f, 1e-4);
    for (size_t k = 10; k <= 20; ++k) EXPECT_EQ(track.fov[k].fov, 40.0f) << k;

    // A peak (40, 70, 40) is flat at its top: the secants +1 and -1 give slope
    // 0 there, and half way up 0.5 * 40 + 0.125 * 30 + 0.5 * 70 = 58.75; the
    // curve never rises above 70.
    const pxr::Track peak = Built(SmoothTrack("10", kLevelRotation + R"(, "fov": [
        {"seconds": 0, "fov": 40}, {"seconds": 1, "fov": 70}, {"seconds": 2, "fov": 40}])"));
    EXPECT_NEAR(KeyAt(peak.fov, 15).fov, 58.75f, 1e-4);
    for (const FovKey& k : peak.fov) EXPECT_LE(k.fov, 70.0f) << k.time;
}

// Keys 0 s: 0, 1 s: 10, 3 s: 40; spans of 30 and 60, secants 1/3 and 1/2.
// The middle slope is the weighted harmonic mean 3 (30 + 60) / ((2 * 60 + 30)
// * 3 + (60 + 2 * 30) * 2) = 270 / 690; half way into the first span:
// 0.125 * 10 + 0.5 * 10 - 0.125 * 30 * 270 / 690 = 4.7826087.
TEST(Smooth, FieldOfViewSlopesWeighTheirSpans) {
    const pxr::Track track = Built(SmoothTrack("2", kLevelRotation + R"(, "fov": [
        {"seconds": 0, "fov": 0}, {"seconds": 1, "fov": 10}, {"seconds": 3, "fov": 40}])"));
    EXPECT_NEAR(KeyAt(track.fov, 15).fov, 4.7826087f, 1e-5);
}

// ---------------------------------------------------------------------------
// The file it makes, and refusals
// ---------------------------------------------------------------------------

TEST(Smooth, TheExampleBuildsIntoAValidFile) {
    const pxr::File file = pxr::FromJsonText(ReadFileBytes(PX_SMOOTH_EXAMPLE));
    const pxr::ParsedFile parsed = pxr::Parse(pxr::Write(file));
    EXPECT_TRUE(parsed.layoutErrors.empty());
    for (const pxr::Finding& finding : pxr::CheckContent(parsed)) ADD_FAILURE() << finding.message;
    const pxr::Track& track = parsed.file.tracks.at(0);
    EXPECT_EQ(track.rotation.size(), 151u);  // 5 s at 30 keys a second
    EXPECT_EQ(KeyAt(track.position, 120).x, 4.0f);
    EXPECT_EQ(KeyAt(track.fov, 90).fov, 50.0f);
}

TEST(Smooth, BuildRefusesWithTheJsonPathOfTheCulprit) {
    const struct {
        std::string smooth;
        std::string expected;
    } cases[] = {
        {R"({"rate": 0})", "/tracks/0/smooth/rate: rate 0 is not above 0 and at most 1000 keys per second"},
        {R"({"rate": -30})", "/tracks/0/smooth/rate: rate -30 is not above 0"},
        {R"({"rate": 1000.5})", "/tracks/0/smooth/rate: rate 1000.5 is not above 0"},
        {R"({"rate": "30"})", "/tracks/0/smooth/rate: expected a number"},
        {R"({})", "/tracks/0/smooth: missing \"rate\""},
        {R"({"rate": 30, "kind": "spline"})", "/tracks/0/smooth/kind: unknown field"},
        {R"(30)", "/tracks/0/smooth: expected an object"},
    };
    for (const auto& c : cases) {
        const std::string json =
            R"({"tracks": [{"name": "s", "smooth": )" + c.smooth + ", " + kLevelRotation + "}]}";
        try {
            pxr::FromJsonText(json);
            ADD_FAILURE() << c.smooth << " was accepted";
        } catch (const pxr::BuildError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(c.expected)) << e.what();
        }
    }
    // A long track at a high rate: refused before anything is made.
    try {
        pxr::FromJsonText(SmoothTrack("1000", R"("rotation": [{"seconds": 0, "quat": [0, 0, 0, 1]},
                                                               {"seconds": 100000, "quat": [0, 0, 0, 1]}])"));
        ADD_FAILURE() << "a hundred million keys were made";
    } catch (const pxr::BuildError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("/tracks/0/rotation: smoothing would make about 100000003 keys"))
            << e.what();
    }
}

}  // namespace

// `pxr shot`: each ready-made move, run as authors run it, then built and
// played by the plug-in's own playback code; what the shot promises is checked
// on what playback does with the resolved keys, not on the generator's sums.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "playback_samples.h"
#include "pxr_json.h"
#include "pxr_test_files.h"

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class ShotTest : public ::testing::Test {
protected:
    // pxr with arguments that need no quoting for the shell.
    Outcome Pxr(const std::string& arguments) {
        const auto out = folder_.path() / "stdout";
        const auto err = folder_.path() / "stderr";
        const std::string command = std::string(PXR_EXECUTABLE) + " " + arguments + " >" + out.string() + " 2>" +
                                    err.string() + " </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(out), ReadFileBytes(err)};
    }

    // The shot's one track, as `pxr build` resolves its JSON.
    pxr::Track Shot(const std::string& arguments) {
        const Outcome outcome = Pxr("shot " + arguments + " -o -");
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        return pxr::FromJsonText(outcome.out).tracks.at(0);
    }

    TempFolder folder_;
};

double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180;

// The track played at 240 Hz (and at every key), as the plug-in's playback poses it.
std::vector<pxr::PlaybackSample> At240Hz(const pxr::Track& track) {
    std::vector<float> times;
    const double end = track.rotation.back().time;
    for (double t = 0; t <= end; t += 30.0 / 240) times.push_back(static_cast<float>(t));
    return pxr::SamplePlayback(track, 1, times);
}

// Every shot starts at the pose the user framed, so Load and Play do not move
// the camera: at 0 the pose is the free camera's own.
TEST_F(ShotTest, EveryShotStartsAtTheFramedPose) {
    for (const std::string kind : {"orbit", "orbit --height -4 --direction left", "dolly", "crane", "pan", "dollyzoom"}) {
        const pxr::Track track = Shot(kind);
        const pxr::PlaybackSample start = pxr::SamplePlayback(track, 1).front();
        EXPECT_EQ(start.time, 0.0f);
        const float got[] = {start.position.x, start.position.y, start.position.z, start.forward.x,
                             start.forward.y,  start.forward.z,  start.right.x,    start.right.y, start.right.z};
        const float want[] = {0, 0, 0, 0, 1, 0, 1, 0, 0};
        for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], want[i]) << kind << " " << i;
    }
}

// The orbit, framed as its comment says (looking down at its point, atan(height
// / radius) below level), circles the point at its radius and height, level,
// looking at it and with the horizon level: each checked at 240 Hz in the
// level frame, where the point lies at (0, radius, -height).
TEST_F(ShotTest, OrbitStaysOnItsCircleLookingAtItsPointBetweenKeys) {
    const struct {
        const char* options;
        double radius, height, degrees;  // degrees above 0: to the right
    } cases[] = {
        {"", 20, 6, 360},
        {"--radius 200", 200, 6, 360},  // sagged 0.45 inside its circle at the ends
        {"--radius 200 --height -30 --degrees 720 --direction left --seconds 20", 200, -30, -720},
        {"--radius 3 --height 0 --ease 0 --seconds 2", 3, 0, 360},
        {"--radius 1500 --height 400 --degrees 90", 1500, 400, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const pxr::Track track = Shot(std::string("orbit ") + c.options);
        // The framed pose looks down by p: level = Rx(-p) applied to the track's frame.
        const double p = -std::atan2(c.height, c.radius), cp = std::cos(p), sp = std::sin(p);
        const auto level = [&](const Vector3& v) {
            return std::array<double, 3>{v.x, cp * v.y - sp * v.z, sp * v.y + cp * v.z};
        };
        double worstRadius = 0, worstHeight = 0, worstAim = 0, worstRoll = 0;
        for (const pxr::PlaybackSample& s : At240Hz(track)) {
            const auto at = level(s.position), forward = level(s.forward), right = level(s.right);
            worstRadius = std::max(worstRadius, std::fabs(std::hypot(at[0], at[1] - c.radius) - c.radius));
            worstHeight = std::max(worstHeight, std::fabs(at[2]));
            const double d[3] = {-at[0], c.radius - at[1], -c.height - at[2]};
            const double length = Length(d[0], d[1], d[2]);
            const double cross = Length(forward[1] * d[2] - forward[2] * d[1], forward[2] * d[0] - forward[0] * d[2],
                                        forward[0] * d[1] - forward[1] * d[0]);
            worstAim = std::max(worstAim, std::asin(std::min(1.0, cross / length)));
            worstRoll = std::max(worstRoll, std::fabs(std::asin(right[2])));
        }
        EXPECT_LT(worstRadius, 1e-3);
        EXPECT_LT(worstHeight, 1e-3);
        EXPECT_LT(worstAim, 1e-3);
        EXPECT_LT(worstRoll, 1e-3);
        // It ends where it says: degrees around, seen from the point.
        const auto end = level(Vector3{track.position.back().x, track.position.back().y, track.position.back().z});
        const double a = c.degrees * kRadiansPerDegree;
        EXPECT_NEAR(end[0], c.radius * std::sin(a), 1e-3);
        EXPECT_NEAR(end[1], c.radius * (1 - std::cos(a)), 1e-3);
    }
}

// The dolly zoom backs away from its subject while narrowing the view: the
// subject's width on screen, w / (2 depth tan(fov / 2)), stays within 0.5 %
// at 240 Hz over the whole range of options (it strayed 3.3 % at 50 times the
// distance back, 105 % at 500), and every key of the field of view is exact
// for its depth.
TEST_F(ShotTest, DollyZoomKeepsTheSubjectsSizeOnScreen) {
    const struct {
        const char* options;
        double distance, back, fov;
    } cases[] = {
        {"", 20, 15, 60},
        {"--ease 0", 20, 15, 60},
        {"--distance 8 --back 30 --fov 80 --seconds 3", 8, 30, 80},
        {"--back 1000", 20, 1000, 60},
        {"--back 10000", 20, 10000, 60},
        {"--back 100000 --fov 170", 20, 100000, 170},
        {"--distance 1 --back 100000 --fov 1 --seconds 0.5 --ease 0.25", 1, 100000, 1},
        {"--back -19 --fov 20", 20, -19, 20},
        {"--distance 1 --back 99999 --fov 0.001 --seconds 3600 --ease 1800", 1, 99999, 0.001},
        {"--distance 100000 --back 100000 --seconds 60 --ease 30", 100000, 100000, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const pxr::Track track = Shot(std::string("dollyzoom ") + c.options);
        const double extent = c.distance * std::tan(c.fov / 2 * kRadiansPerDegree);  // half the subject's width
        double worst = 0;
        for (const pxr::PlaybackSample& s : At240Hz(track)) {
            ASSERT_TRUE(s.fov.has_value());
            const double depth = (0 - s.position.x) * s.forward.x + (c.distance - s.position.y) * s.forward.y +
                                 (0 - s.position.z) * s.forward.z;
            worst = std::max(worst, std::fabs(depth * std::tan(*s.fov / 2 * kRadiansPerDegree) / extent - 1));
        }
        EXPECT_LT(worst, 0.005);
        EXPECT_FLOAT_EQ(track.fov.front().fov, float(c.fov));
        const double end = 2 * std::atan(extent / (c.distance + c.back)) / kRadiansPerDegree;
        EXPECT_NEAR(track.fov.back().fov, end, end * 1e-6);
        EXPECT_FLOAT_EQ(track.position.back().y, float(-c.back));
        EXPECT_LT(track.fov.size(), 2000u);  // dense where the view narrows fast, and bounded
    }
}

// The other kinds with their defaults: 8 s, and each ends where it says.
TEST_F(ShotTest, EachKindMakesAnEightSecondShotThatEndsWhereItSays) {
    const struct {
        const char* arguments;
        double position[3];  // at the end
        double forward[3];   // at the end
    } cases[] = {
        {"dolly", {0, 12, 0}, {0, 1, 0}},
        {"crane", {0, 6, 8}, {0, 0.8660254, -0.5}},  // tilted down 30 degrees
        {"pan", {0, 0, 0}, {-1, 0, 0}},              // 90 degrees to the left
        {"orbit --degrees 180 --height 0", {0, 40, 0}, {0, -1, 0}},  // behind the point, looking back at it
        {"orbit --degrees 90 --direction left --height 0", {-20, 20, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        const pxr::Track track = Shot(c.arguments);
        EXPECT_EQ(track.rotation.back().time, 240.0f) << c.arguments;
        const pxr::PlaybackSample end = pxr::SamplePlayback(track, 1).back();
        const double p[3] = {end.position.x, end.position.y, end.position.z};
        const double f[3] = {end.forward.x, end.forward.y, end.forward.z};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p[i], c.position[i], 1e-3) << c.arguments << " position " << i;
            EXPECT_NEAR(f[i], c.forward[i], 1e-5) << c.arguments << " forward " << i;
        }
    }
}

TEST_F(ShotTest, PxrWritesTheBuildOfTheJson) {
    const auto json = folder_.path() / "o.json";
    const auto built = folder_.path() / "built.pxr";
    const auto direct = folder_.path() / "direct.pxr";
    ASSERT_EQ(Pxr("shot crane --rise 3 --name lift -o " + json.string()).status, 0);
    ASSERT_EQ(Pxr("build " + json.string() + " -o " + built.string()).status, 0);
    const Outcome outcome = Pxr("shot crane --rise 3 --name lift --pxr -o " + direct.string());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadFileBytes(direct), ReadFileBytes(built));
    EXPECT_NE(ReadFileBytes(json).find("\"name\": \"lift\""), std::string::npos);
}

// The help says the range of --fov that the shot accepts.
TEST_F(ShotTest, HelpSaysTheRangeOfTheFieldOfView) {
    const Outcome outcome = Pxr("shot --help");
    EXPECT_EQ(outcome.status, 0);
    const size_t fov = outcome.out.find("--fov");
    ASSERT_NE(fov, std::string::npos);
    EXPECT_NE(outcome.out.find("at most 170", fov), std::string::npos) << outcome.out;
}

TEST_F(ShotTest, RefusesOptionsThatMakeNoShotInOneLine) {
    const struct {
        const char* arguments;
        const char* expected;
    } cases[] = {
        {"zoom", "pxr: shot: no shot called \"zoom\""},
        {"pan --radius 3", "pxr: shot: --radius does not apply to pan"},
        {"dolly --direction left", "pxr: shot: --direction does not apply to dolly"},
        {"orbit --direction up", "pxr: shot: --direction \"up\" is neither left nor right"},
        {"orbit --radius 0", "pxr: shot: --radius 0 is not above 0"},
        {"orbit --seconds nan", "pxr: shot: --seconds nan is not above 0"},
        {"dolly --ease 5", "pxr: shot: --ease 5: easing in and out takes longer than the shot"},
        {"dollyzoom --back -19", "pxr: shot: --back -19 moves so close that the view would have to be wider"},
        {"dollyzoom --fov 179", "pxr: shot: --fov 179 is not above 0 and at most 170"},
        {"dollyzoom --back 100001", "pxr: shot: --back 100001 is not from -19 to 1e+05"},
        {"dollyzoom --distance 0.5", "pxr: shot: --distance 0.5 is not from 1 to 1e+05"},
        {"crane --tilt 120", "pxr: shot: --tilt 120 is not from -90 to 90"},
        {"pan --degrees 0", "pxr: shot: --degrees 0 makes no pan"},
        {"dolly --name 'a\"b'", "pxr: shot: --name \"a\\x22b\""},
        {"dolly --distance x", "pxr: Could not convert: --distance = x"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Pxr(std::string("shot ") + c.arguments + " -o " + (folder_.path() / "x").string());
        EXPECT_EQ(outcome.status, outcome.err.starts_with("pxr: shot:") ? 1 : 2) << c.arguments;
        EXPECT_TRUE(outcome.err.starts_with(c.expected)) << c.arguments << ": " << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(folder_.path() / "x")) << c.arguments;
    }
}

}  // namespace

// `pxr shot`: each ready-made move, run as authors run it, then built and
// played by the plug-in's own playback code; what the shot promises is checked
// on what playback does with the resolved keys, not on the generator's sums.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

// The dolly zoom backs away from a subject 20 ahead while narrowing the view:
// the subject's width on screen, w / (2 depth tan(fov / 2)), stays within
// 0.5 % at every key and between keys as playback moves through them, eased
// or not.
TEST_F(ShotTest, DollyZoomKeepsTheSubjectsSizeOnScreen) {
    constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;
    for (const std::string options : {"", "--ease 0", "--distance 8 --back 30 --fov 80 --seconds 3"}) {
        const pxr::Track track = Shot("dollyzoom " + options);
        const double subject = options.find("--distance 8") != std::string::npos ? 8 : 20;
        const std::vector<pxr::PlaybackSample> samples = pxr::SamplePlayback(track, 500);
        double first = 0, narrowest = 180, widest = 0, back = 0;
        for (const pxr::PlaybackSample& s : samples) {
            ASSERT_TRUE(s.fov.has_value());
            const double depth =
                (0 - s.position.x) * s.forward.x + (subject - s.position.y) * s.forward.y + (0 - s.position.z) * s.forward.z;
            const double size = 1 / (depth * std::tan(*s.fov / 2 * kRadiansPerDegree));
            if (first == 0) first = size;
            EXPECT_NEAR(size / first, 1.0, 0.005) << options << " at " << s.time;
            narrowest = std::min(narrowest, double(*s.fov));
            widest = std::max(widest, double(*s.fov));
            back = std::min(back, double(s.position.y));
        }
        EXPECT_GT(widest - narrowest, 10) << options;  // it does zoom
        EXPECT_LT(back, -14.9) << options;             // and does move back
    }
    // From 60 degrees at 20 to 2 atan(20 tan 30 / 35) = 36.5169 degrees at 35.
    const pxr::Track track = Shot("dollyzoom");
    EXPECT_EQ(track.fov.front().fov, 60.0f);
    EXPECT_NEAR(track.fov.back().fov, 36.5169, 1e-3);
    EXPECT_NEAR(track.position.back().y, -15.0f, 1e-5);
}

// The other kinds with their defaults: 8 s, and each ends where it says.
TEST_F(ShotTest, EachKindMakesAnEightSecondShotThatEndsWhereItSays) {
    const struct {
        const char* arguments;
        double position[3];  // at the end
        double forward[3];   // at the end
    } cases[] = {
        {"dolly", {0, 12, 0}, {0, 1, 0}},
        {"crane", {0, 6, 8}, {0, 0.8660254, -0.5}},                   // tilted down 30 degrees
        {"pan", {0, 0, 0}, {-1, 0, 0}},                               // 90 degrees to the left
        {"orbit --degrees 180", {0, 40, 0}, {0, -0.9578263, -0.2873479}},  // behind the point, looking back at it
        {"orbit --degrees 90 --direction left", {-20, 20, 0}, {0.9578263, 0, -0.2873479}},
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

// The orbit keeps its height and its distance from the point it circles
// (20 ahead, 6 below), level and looking at it all the way round. The path is
// the smooth spline through keys 10 degrees apart: within 0.25 % of a circle.
TEST_F(ShotTest, OrbitCirclesThePointAtItsRadiusLookingAtIt) {
    const pxr::Track track = Shot("orbit");
    for (const pxr::PlaybackSample& s : pxr::SamplePlayback(track, 400)) {
        EXPECT_NEAR(std::hypot(s.position.x, s.position.y - 20), 20, 0.05) << s.time;
        EXPECT_EQ(s.position.z, 0.0f) << s.time;
        const double d[3] = {-s.position.x, 20 - s.position.y, -6 - s.position.z};
        const double length = Length(d[0], d[1], d[2]);
        EXPECT_GT((d[0] * s.forward.x + d[1] * s.forward.y + d[2] * s.forward.z) / length, 0.9999) << s.time;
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

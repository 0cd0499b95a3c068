// `pxr plot`: the samples it draws are the plug-in's playback, checked against
// values worked out by hand; the picture against its golden; bad input
// answered with one line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <string>

#include "golden.h"
#include "hostsim/render/renderer.h"
#include "playback_samples.h"
#include "pxr_test_files.h"

namespace {

const HostQuat kLevel{0, 0, 0, 1};
const HostQuat kQuarterLeft{0, 0, 0.70710678f, 0.70710678f};  // 90 degrees about Z

const pxr::PlaybackSample& SampleAt(const std::vector<pxr::PlaybackSample>& samples, float time) {
    for (const auto& s : samples) {
        if (std::fabs(s.time - time) < 1e-3f) return s;
    }
    ADD_FAILURE() << "no sample at " << time;
    return samples.front();
}

// Rotation over 0 to 90, positions that end at 60, field of view that ends at
// 30: half way the camera has turned 45 degrees left, so it looks along
// (-sin 45, cos 45, 0); it is 3/4 of the way to (0, 30, 0); the field of view
// is no longer written. At 15 the field of view is half way from 70 to 40, and
// after 60 the position holds.
TEST(PlotSamples, AreWhatPlaybackDoes) {
    pxr::Track track;
    track.rotation = {{0, kLevel}, {90, kQuarterLeft}};
    track.position = {{0, 0, 0, 0}, {60, 0, 30, 0}};
    track.fov = {{0, 70}, {30, 40}};
    const std::vector<pxr::PlaybackSample> samples = pxr::SamplePlayback(track, 6);

    const pxr::PlaybackSample& half = SampleAt(samples, 45);
    EXPECT_NEAR(half.forward.x, -0.70710678f, 1e-5);
    EXPECT_NEAR(half.forward.y, 0.70710678f, 1e-5);
    EXPECT_NEAR(half.position.y, 22.5f, 1e-4);
    EXPECT_FALSE(half.fov.has_value());
    ASSERT_TRUE(SampleAt(samples, 15).fov.has_value());
    EXPECT_NEAR(*SampleAt(samples, 15).fov, 55.0f, 1e-4);
    EXPECT_EQ(SampleAt(samples, 75).position.y, 30.0f);
    EXPECT_EQ(samples.back().time, 90.0f);
    for (size_t i = 1; i < samples.size(); ++i) EXPECT_GT(samples[i].time, samples[i - 1].time);
}

// Extra times and every key time a playback reaches are sampled exactly;
// keys after the end are not.
TEST(PlotSamples, IncludeKeyTimesAndAskedTimes) {
    pxr::Track track;
    track.rotation = {{0, kLevel}, {7, kLevel}, {30, kLevel}};
    track.position = {{11, 0, 0, 0}, {45, 1, 1, 1}};
    const std::vector<pxr::PlaybackSample> samples = pxr::SamplePlayback(track, 2, {13});
    std::vector<float> times;
    for (const auto& s : samples) times.push_back(s.time);
    EXPECT_EQ(times, (std::vector<float>{0, 7, 11, 13, 15, 30}));
}

// ---------------------------------------------------------------------------
// The tool
// ---------------------------------------------------------------------------

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class PlotTest : public ::testing::Test {
protected:
    Outcome Pxr(const std::string& arguments) {
        const auto out = folder_.path() / "stdout";
        const auto err = folder_.path() / "stderr";
        const std::string command = std::string(PXR_EXECUTABLE) + " " + arguments + " >'" + out.string() + "' 2>'" +
                                    err.string() + "' </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(out), ReadFileBytes(err)};
    }
    std::string In(const std::string& name) { return "'" + (folder_.path() / name).string() + "'"; }

    TempFolder folder_;
};

// A track with every mark: rotation keys, position keys (one after the end,
// never played), field-of-view keys that end before the track does.
std::string MarksFile() {
    const HostQuat down{-0.25881905f, 0, 0, 0.96592583f};  // pitched 30 degrees down
    return PxrBytes()
        .Magic()
        .Int32(1)
        .Track("marks", {{0, kLevel}, {45, kQuarterLeft}, {90, down}},
               {{0, 0, 0, 0}, {30, 10, 5, 2}, {60, 10, 20, 4}, {90, 0, 25, 6}, {120, 0, 0, 0}},
               {{0, 70}, {30, 45}, {60, 60}})
        .str();
}

TEST_F(PlotTest, DrawsTheTrackAsTheGoldenShowsIt) {
    folder_.Write("marks.pxr", MarksFile());
    const Outcome outcome = Pxr("plot " + In("marks.pxr") + " -o " + In("marks.png"));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out + outcome.err, "");
    hostsim::Picture picture;
    ASSERT_TRUE(hostsim::LoadPng((folder_.path() / "marks.png").string(), picture));
    EXPECT_EQ(picture.width, 1200);
    EXPECT_EQ(picture.height, 1110);
    EXPECT_TRUE(MatchesGolden(picture, "pxr_plot"));
}

// The default orbit of pxr shot, eased in and out over 1 s, seen from the pose
// it starts at (looking down 16.7 degrees at its point, so the circle is tilted
// in the pictures): in the speed graph
// the speed rises from 0 over the first second, holds at 2 pi 20 / 7 = 17.95
// units a second (the ramps take 1 s of the 8 off: 125.7 units in 7 s at full
// speed), and falls to 0 over the last.
TEST_F(PlotTest, DrawsTheSpeedOfAnEasedOrbit) {
    const Outcome shot = Pxr("shot orbit --pxr -o " + In("orbit.pxr"));
    ASSERT_EQ(shot.status, 0) << shot.err;
    const Outcome outcome = Pxr("plot " + In("orbit.pxr") + " -o " + In("orbit.png"));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    hostsim::Picture picture;
    ASSERT_TRUE(hostsim::LoadPng((folder_.path() / "orbit.png").string(), picture));
    EXPECT_TRUE(MatchesGolden(picture, "pxr_plot_eased_orbit"));
}

// Every track gets a picture of its own, numbered as info numbers them; -t
// takes a name or a number.
TEST_F(PlotTest, PlotsEachTrackOrTheOneChosen) {
    folder_.Write("two.pxr", PxrBytes().Magic().Int32(2).Track("a", {{0, kLevel}, {30, kLevel}}, {}, {})
                                 .Track("7", {{0, kLevel}, {60, kLevel}}, {}, {}).str());
    const Outcome all = Pxr("plot " + In("two.pxr") + " -o " + In("p.png"));
    ASSERT_EQ(all.status, 0) << all.err;
    const std::string first = (folder_.path() / "p-0.png").string();
    const std::string second = (folder_.path() / "p-1.png").string();
    EXPECT_EQ(all.out, first + "\n" + second + "\n");
    EXPECT_EQ(ReadFileBytes(first).substr(1, 3), "PNG");
    EXPECT_EQ(ReadFileBytes(second).substr(1, 3), "PNG");

    // "7" is a name here; "1" is a number.
    EXPECT_EQ(Pxr("plot " + In("two.pxr") + " -t 7 -o " + In("seven.png")).status, 0);
    EXPECT_EQ(Pxr("plot " + In("two.pxr") + " -t 1 -o " + In("one.png")).status, 0);
    EXPECT_EQ(ReadFileBytes(folder_.path() / "seven.png"), ReadFileBytes(folder_.path() / "one.png"));
    EXPECT_EQ(ReadFileBytes(folder_.path() / "one.png"), ReadFileBytes(second));
    const Outcome toStdout = Pxr("plot " + In("two.pxr") + " -t a -o -");
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_EQ(toStdout.out, ReadFileBytes(first));
}

// Numbers at the ends of the float range draw a picture, in good time.
TEST_F(PlotTest, DrawsTracksAtTheEndsOfTheFloatRange) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one pose far from the origin, no duration",
         PxrBytes().Magic().Int32(1).Track("far", {{0, kLevel}}, {{0, 1e30f, -1e30f, 5}}, {}).str()},
        {"the longest track, the widest path and field of view",
         PxrBytes().Magic().Int32(1).Track("huge", {{0, kLevel}, {3e38f, kLevel}},
                                           {{0, 0, 0, 0}, {1, 3e38f, 3e38f, -3e38f}}, {{0, 1e30f}, {5, -1e30f}})
             .str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder_.Write("extreme.pxr", c.bytes);
        const Outcome outcome = Pxr("plot " + In("extreme.pxr") + " -o " + In("extreme.png"));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(ReadFileBytes(folder_.path() / "extreme.png").substr(1, 3), "PNG");
    }
}

TEST_F(PlotTest, AnswersBadInputWithOneLine) {
    folder_.Write("two.pxr", PxrBytes().Magic().Int32(2).Track("a", {{0, kLevel}}, {}, {})
                                 .Track("a", {{0, kLevel}}, {}, {}).str());
    folder_.Write("none.pxr", PxrBytes().Magic().Int32(0).str());
    folder_.Write("norot.pxr", PxrBytes().Magic().Int32(1).Track("n", {}, {{0, 1, 2, 3}}, {}).str());
    folder_.Write("cut.pxr", MarksFile().substr(0, 40));
    folder_.Write("nan.pxr", PxrBytes().Magic().Int32(1).Track("n", {{0, kLevel}, {NAN, kLevel}}, {}, {}).str());
    const struct {
        std::string arguments;
        std::string expected;
    } cases[] = {
        {"plot " + In("two.pxr"), "--output is required"},
        {"plot " + In("two.pxr") + " -t a -o " + In("x.png"), "2 tracks are named \"a\": give the track's number"},
        {"plot " + In("two.pxr") + " -t 2 -o " + In("x.png"), "no track named or numbered \"2\""},
        {"plot " + In("two.pxr") + " -t -1 -o " + In("x.png"), "no track named or numbered \"-1\""},
        {"plot " + In("two.pxr") + " -o -", "has 2 tracks; choose one with -t to write to standard output"},
        {"plot " + In("none.pxr") + " -o " + In("x.png"), "has no tracks to plot"},
        {"plot " + In("norot.pxr") + " -o " + In("x.png"), "has no rotation keys"},
        {"plot " + In("cut.pxr") + " -o " + In("x.png"), "offset 40: file ends"},
        {"plot " + In("nan.pxr") + " -o " + In("x.png"), "not a finite number"},
        {"plot " + In("missing.pxr") + " -o " + In("x.png"), "cannot open"},
        {"plot " + In("two.pxr") + " -t 0 -o " + In("no/such/folder/x.png"), "cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome outcome = Pxr(c.arguments);
        EXPECT_NE(outcome.status, 0);
        EXPECT_TRUE(outcome.err.starts_with("pxr: ")) << outcome.err;
        EXPECT_NE(outcome.err.find(c.expected), std::string::npos) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "x.png"));
}

}  // namespace

// `pxr preview`: the video ffmpeg makes of a track, measured with ffprobe
// (frames and duration worked out from the track's run time), small and at a
// low frame rate to keep the test short; and what happens when ffmpeg is
// missing or fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "pxr_test_files.h"

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class PreviewTest : public ::testing::Test {
protected:
    // A command line whose parts need no quoting for the shell.
    Outcome Run(const std::string& command) {
        const auto out = folder_.path() / "stdout";
        const auto err = folder_.path() / "stderr";
        const int status = std::system((command + " >" + out.string() + " 2>" + err.string() + " </dev/null").c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(out), ReadFileBytes(err)};
    }
    Outcome Pxr(const std::string& arguments) { return Run(std::string(PXR_EXECUTABLE) + " " + arguments); }

    // ffprobe's frame count, duration and size of the first video stream.
    std::string Probe(const std::filesystem::path& video) {
        const Outcome probe = Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                  "stream=nb_read_frames,width,height:format=duration -of default=nw=1 " +
                                  video.string());
        EXPECT_EQ(probe.status, 0) << probe.err;
        return probe.out;
    }

    TempFolder folder_;
};

// The demo's orbit lasts 18 s: trunc(540 / 0.03) = 18000 ms. At 5 frames a
// second the frames fall at 0, 200 ... 18000 ms: 91 of them, 18.2 s.
TEST_F(PreviewTest, TheDemosFirstTrackAsAnMp4HasAFrameForEachFifthOfASecond) {
    const auto video = folder_.path() / "orbit.mp4";
    const Outcome outcome = Pxr(std::string("preview ") + PX_DEMO_ANIMATION + " --size 64x36 --fps 5 -o " + video.string());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string probe = Probe(video);
    EXPECT_NE(probe.find("width=64\nheight=36\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=91\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("duration=18.2"), std::string::npos) << probe;
    // The progress bar ends full, on a line of its own.
    EXPECT_TRUE(outcome.err.ends_with("] 100% 91/91 frames\n")) << outcome.err.substr(outcome.err.size() - 80);
}

// A one-second pan as a GIF, chosen by name, at 10 frames a second: 11 frames.
TEST_F(PreviewTest, AGifOfATrackChosenByName) {
    const auto shot = folder_.path() / "pan.pxr";
    ASSERT_EQ(Pxr("shot pan --seconds 1 --ease 0 --name sweep --pxr -o " + shot.string()).status, 0);
    const auto gif = folder_.path() / "pan.gif";
    const Outcome outcome = Pxr("preview " + shot.string() + " -t sweep --gif --size 48x27 --fps 10 -q -o " + gif.string());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");  // --quiet
    EXPECT_TRUE(ReadFileBytes(gif).starts_with("GIF89a"));
    EXPECT_NE(Probe(gif).find("nb_read_frames=11\n"), std::string::npos);
}

// Without ffmpeg, with an ffmpeg that fails, or with options that make no
// video: one line, a failing exit, and no output file.
TEST_F(PreviewTest, FailsInOneLineAndWritesNothing) {
    const auto shot = folder_.path() / "dolly.pxr";
    ASSERT_EQ(Pxr("shot dolly --seconds 1 --ease 0 --pxr -o " + shot.string()).status, 0);
    const auto fakeBin = folder_.path() / "bin";
    std::filesystem::create_directory(fakeBin);
    folder_.Write("bin/ffmpeg", "#!/bin/sh\necho 'Unknown encoder' >&2\nexit 1\n");
    ::chmod((fakeBin / "ffmpeg").c_str(), 0755);
    const auto endless = folder_.path() / "endless.pxr";
    folder_.Write("endless.json", R"({"tracks": [{"name": "e", "rotation": [{"time": 0, "quat": [0, 0, 0, 1]},
                                                                     {"time": 3e38, "quat": [0, 0, 0, 1]}]}]})");
    ASSERT_EQ(Pxr("build " + (folder_.path() / "endless.json").string() + " -o " + endless.string()).status, 0);
    const auto video = folder_.path() / "out.mp4";
    const std::string preview = std::string(PXR_EXECUTABLE) + " preview " + shot.string() + " -q -o " + video.string();
    const struct {
        std::string command;
        std::string expected;
    } cases[] = {
        {"PATH=" + folder_.path().string() + "/empty " + preview + " --size 32x18", "pxr: preview: ffmpeg is not installed"},
        {"PATH=" + fakeBin.string() + " " + preview + " --size 32x18", "pxr: preview: ffmpeg failed: \"Unknown encoder\""},
        {preview + " --size 33x18", "pxr: preview: --size 33x18: an MP4 needs an even width and height"},
        {preview + " --size 4x4", "pxr: preview: --size \"4x4\" is not WIDTHxHEIGHT"},
        {preview + " --fps 0", "pxr: preview: --fps 0 is not from 1 to 120"},
        {preview + " -t nothing", "dolly.pxr: no track named or numbered \"nothing\""},
        {std::string(PXR_EXECUTABLE) + " preview " + endless.string() + " -q -o " + video.string(),
         "pxr: preview: the track plays for 1e+37 s, longer than the hour a preview covers"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Run(c.command);
        EXPECT_EQ(outcome.status, 1) << c.command;
        EXPECT_TRUE(outcome.err.starts_with("pxr: ") && outcome.err.find(c.expected) != std::string::npos)
            << c.command << "\n" << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(video)) << c.command;
    }
}

}  // namespace

// The same run, two builds: the headless demonstration through the Linux
// plug-in and through the game build's DLLs on the emulated CPU, compared
// frame by frame, with the settings files they leave and their screenshots.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden.h"

namespace fs = std::filesystem;

namespace {

// The demonstration's screenshots, 01 to 18.
constexpr int kDemoScreenshots = 18;


// Camera pose and field of view may differ by this much between the two
// compilers' floating-point code.
constexpr double kPoseTolerance = 1e-4;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program with its output in files of `dir`; its exit code.
int RunProgram(const std::vector<std::string>& args, const fs::path& dir) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open((dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::vector<std::vector<std::string>> ReadTrace(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

class TwoBuilds : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pelorix-two-builds-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        if (!HasFailure()) fs::remove_all(dir_, ignored);  // kept for a look when something differs
    }

    // The demonstration, or a script, in a fresh copy of the game directory.
    void RunDemo(const std::string& build, const std::vector<std::string>& extra) {
        RunSandbox(build, {"--demo"}, extra);
    }
    void RunSandbox(const std::string& build, const std::vector<std::string>& what,
                    const std::vector<std::string>& extra) {
        const fs::path root = dir_ / build;
        fs::create_directories(root);
        fs::copy(PX_GAME_TREE, root / "game", fs::copy_options::recursive);
        std::vector<std::string> args = {PX_SANDBOX};
        args.insert(args.end(), what.begin(), what.end());
        for (const std::string& a : {std::string("--game-dir"), (root / "game").string(), std::string("--out"),
                                     (root / "out").string()})
            args.push_back(a);
        args.insert(args.end(), extra.begin(), extra.end());
        const int code = RunProgram(args, root);
        ASSERT_EQ(code, 0) << build << ": " << ReadText(root / "stderr.txt");
    }

    // The traces of the two runs agree frame by frame: the pose within the
    // compilers' difference, everything else exactly. Returns the frames.
    size_t ExpectTracesAgree(const fs::path& linuxRun, const fs::path& gameRun) {
        const auto expected = ReadTrace(linuxRun / "out" / "trace.csv");
        const auto actual = ReadTrace(gameRun / "out" / "trace.csv");
        EXPECT_EQ(actual.size(), expected.size());
        if (expected.empty() || actual.size() != expected.size()) return 0;
        EXPECT_EQ(actual[0], expected[0]);  // the header
        const std::vector<std::string>& header = expected[0];
        int differing = 0;
        for (size_t row = 1; row < expected.size() && differing < 10; ++row) {
            if (actual[row].size() != header.size()) {
                ADD_FAILURE() << "frame " << row << " has " << actual[row].size() << " fields";
                return 0;
            }
            for (size_t col = 0; col < header.size(); ++col) {
                const std::string& name = header[col];
                const bool pose =
                    name == "x" || name == "y" || name == "z" || name.rfind("dir_", 0) == 0 || name == "fov";
                const bool same = pose ? std::fabs(std::stod(actual[row][col]) - std::stod(expected[row][col])) <=
                                             kPoseTolerance
                                       : actual[row][col] == expected[row][col];
                if (!same) ++differing;
                EXPECT_TRUE(same) << "frame " << row << ", " << name << ": Linux build " << expected[row][col]
                                  << ", game build " << actual[row][col];
            }
        }
        return expected.size() - 1;
    }

    // The demonstration through both builds on a screen of `size`, the game
    // build's hooks called in the game thread's x87 mode; compared frame by frame.
    void CompareBuilds(const std::string& size);
    // Two runs' traces, settings files and screenshots agree; the trace has
    // `frames` rows, or more than a thousand when 0.
    void ExpectRunsAgree(const std::string& linuxBuild, const std::string& gameBuild, size_t frames,
                         int screenshots);

    fs::path dir_;
};

}  // namespace

TEST_F(TwoBuilds, DemonstrationAgreesFrameByFrame) { CompareBuilds("1280x720"); }

// A screen whose height to width is no short binary fraction, so that the
// layout's conversions are inexact, and would round differently at the game
// thread's x87 precision than at the mode the plug-in sets.
TEST_F(TwoBuilds, DemonstrationAgreesOnAScreenOfInexactRatio) { CompareBuilds("1366x768"); }

void TwoBuilds::CompareBuilds(const std::string& size) {
    RunDemo("linux", {"--size", size});
    RunDemo("game", {"--size", size, "--game-build", PX_GAME_BUILD_DIR});
    if (HasFatalFailure()) return;
    ExpectRunsAgree("linux", "game", 0, kDemoScreenshots);
}

void TwoBuilds::ExpectRunsAgree(const std::string& linuxBuild, const std::string& gameBuild, size_t frames,
                                int screenshots) {
    SCOPED_TRACE(gameBuild);
    const fs::path linuxRun = dir_ / linuxBuild, gameRun = dir_ / gameBuild;
    const size_t compared = ExpectTracesAgree(linuxRun, gameRun);
    if (frames == 0) EXPECT_GT(compared, 1000u);
    else EXPECT_EQ(compared, frames);

    const fs::path settings = fs::path("game") / "CLEO" / "Pelorix.cfg";
    if (fs::exists(linuxRun / settings)) EXPECT_EQ(ReadText(gameRun / settings), ReadText(linuxRun / settings));
    else EXPECT_FALSE(fs::exists(gameRun / settings));
    // What the run saved in the animation folder (the path editor's files),
    // byte for byte.
    const fs::path animations = fs::path("game") / "CLEO" / "Pelorix";
    if (fs::is_directory(linuxRun / animations)) {
        for (const fs::directory_entry& e : fs::directory_iterator(linuxRun / animations)) {
            const fs::path other = gameRun / animations / e.path().filename();
            ASSERT_TRUE(fs::exists(other)) << other;
            EXPECT_EQ(ReadText(other), ReadText(e.path())) << e.path().filename();
        }
    }

    int shots = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(linuxRun / "out")) {
        if (e.path().extension() != ".png") continue;
        ++shots;
        hostsim::Picture a, b;
        ASSERT_TRUE(hostsim::LoadPng(e.path().string(), a));
        ASSERT_TRUE(hostsim::LoadPng((gameRun / "out" / e.path().filename()).string(), b)) << e.path().filename();
        EXPECT_TRUE(PicturesMatch(a, b, "two_builds_" + gameBuild + "_" + std::to_string(a.width) + "x" +
                                            std::to_string(a.height) + "_" + e.path().stem().string()))
            << e.path().filename();
    }
    EXPECT_EQ(shots, screenshots);
}

// A window dragged by its title to the screen's left edge, on a screen whose
// width is no short binary fraction of the layout's: the drag places the
// window at a new fraction of a pixel each frame, and some of those places
// round otherwise at the game thread's x87 precision than at the mode the
// plug-in sets. The demonstration's places all happen to round alike, so
// without this run a frame callback left in the game's mode would go unseen.
TEST_F(TwoBuilds, WindowDraggedToTheLeftEdgeAgrees) {
    const std::string script = (fs::path(PX_SOURCE_DIR) / "tests" / "gamehost" / "window_to_left_edge.txt").string();
    RunSandbox("linux", {"--script", script}, {"--size", "1360x768"});
    RunSandbox("game", {"--script", script}, {"--size", "1360x768", "--game-build", PX_GAME_BUILD_DIR});
    if (HasFatalFailure()) return;
    ExpectRunsAgree("linux", "game", 66, 3);
}

// The game's thread may call the hooks with SSE rounding other than to
// nearest (msvcrt's _controlfp sets it with the x87's): the plug-in's SSE
// arithmetic rounds as on Linux all the same, and the saved file holds the
// same numbers (Zoom 70, not 69.9992).
TEST_F(TwoBuilds, DemonstrationAgreesWhateverTheCallersSseRounding) {
    RunDemo("linux", {});
    for (const char* mxcsr : {"0x7F80", "0x3F80", "0x5F80"}) {  // toward zero, down, up
        const std::string game = std::string("game-mxcsr-") + mxcsr;
        RunSandbox(game, {"--demo"}, {"--game-build", PX_GAME_BUILD_DIR, "--game-mxcsr", mxcsr});
        if (HasFatalFailure()) return;
        // The mode reached the emulator: without it the runs would agree trivially.
        const std::string said = ReadText(dir_ / game / "stdout.txt");
        EXPECT_NE(said.find(std::string("hooks called at x87 0x007F, MXCSR ") + mxcsr), std::string::npos) << said;
        ExpectRunsAgree("linux", game, 0, kDemoScreenshots);
    }
}

// The settings screen through resolution changes and the prompt shown again
// with a key held: both builds keep every setting and bind only the fresh key.
TEST_F(TwoBuilds, ResizeAndPromptAgree) {
    const std::string script = (fs::path(PX_SOURCE_DIR) / "tests" / "gamehost" / "panels_in_use.txt").string();
    RunSandbox("linux", {"--script", script}, {});
    RunSandbox("game", {"--script", script}, {"--game-build", PX_GAME_BUILD_DIR});
    if (HasFatalFailure()) return;
    const fs::path linuxRun = dir_ / "linux", gameRun = dir_ / "game";
    EXPECT_EQ(ExpectTracesAgree(linuxRun, gameRun), 85u);
    const fs::path settings = fs::path("game") / "CLEO" / "Pelorix.cfg";
    const std::string saved = ReadText(linuxRun / settings);
    EXPECT_EQ(ReadText(gameRun / settings), saved);
    for (const char* line : {"Move=10", "Rotation=60", "Mouse_Sens=0.05", "Shake=0", "Forward=78", "GUI=111"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
}

// pelorix-sandbox run as a user runs it, each test in a game directory of its
// own (a copy of the tree the build writes).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "golden.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program with its output in files of `dir`, and `environment`
// ("NAME=value") added to ours; no shell in between.
Outcome RunProgram(const std::vector<std::string>& args, const fs::path& dir,
                   const std::vector<std::string>& environment = {}) {
    const fs::path outPath = dir / "stdout.txt", errPath = dir / "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Outcome outcome;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    outcome.out = ReadText(outPath);
    outcome.err = ReadText(errPath);
    return outcome;
}

struct TraceRow {
    int frame = 0;
    long time = 0;
    int freeCamera = 0;
    double x = 0, y = 0, z = 0, dx = 0, dy = 0, dz = 0, fov = 0;
    int patch0 = 0, patch1 = 0, commands = 0;
    std::string drawHash;
};

std::vector<TraceRow> ReadTrace(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "frame,time_ms,free_camera,x,y,z,dir_x,dir_y,dir_z,fov,patch0,patch1,commands,draw_hash");
    std::vector<TraceRow> rows;
    while (std::getline(in, line)) {
        for (char& c : line)
            if (c == ',') c = ' ';
        std::istringstream fields(line);
        TraceRow r;
        std::string p0, p1;
        fields >> r.frame >> r.time >> r.freeCamera >> r.x >> r.y >> r.z >> r.dx >> r.dy >> r.dz >> r.fov >> p0 >> p1 >>
            r.commands >> r.drawHash;
        EXPECT_TRUE(fields) << line;
        EXPECT_EQ(r.drawHash.size(), 8u) << line;
        r.patch0 = std::stoi(p0, nullptr, 16);
        r.patch1 = std::stoi(p1, nullptr, 16);
        rows.push_back(r);
    }
    return rows;
}

double HorizontalDistance(const TraceRow& a, const TraceRow& b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool IsSky(const uint8_t* p) { return p[0] == 150 && p[1] == 186 && p[2] == 222; }
bool IsPlayerRed(const uint8_t* p) { return p[0] > 100 && p[1] < 70 && p[2] < 70; }
bool IsGrass(const uint8_t* p) { return p[1] > p[0] + 25 && p[1] > p[2] + 25; }

int CountPixels(const hostsim::Picture& picture, bool (*is)(const uint8_t*)) {
    int n = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) n += is(picture.At(x, y)) ? 1 : 0;
    return n;
}

class SandboxRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pelorix-sandbox-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::copy(PX_GAME_TREE, game(), fs::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path game() const { return dir_ / "game"; }
    fs::path out() const { return dir_ / "out"; }

    // The sandbox with this script, in this test's game directory.
    Outcome Play(const std::string& script, std::vector<std::string> extra = {}) {
        std::ofstream(dir_ / "script.txt") << script;
        std::vector<std::string> args = {PX_SANDBOX, "--script", (dir_ / "script.txt").string(), "--game-dir",
                                         game().string(), "--out", out().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProgram(args, dir_);
    }

    Outcome Sandbox(const std::vector<std::string>& options) {
        std::vector<std::string> args = {PX_SANDBOX};
        args.insert(args.end(), options.begin(), options.end());
        return RunProgram(args, dir_);
    }

    fs::path dir_;
};

}  // namespace

// The summary's label column is as wide as the script's longest label, so that
// the figures after it line up however long a label is.
TEST_F(SandboxRun, SummaryColumnsLineUpWithLongLabels) {
    const std::string longLabel = "a label much longer than thirty-four characters";
    const Outcome run = Play("2 print short\n3 print " + longLabel + "\n4 end\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const size_t first = run.out.find("short");
    const size_t second = run.out.find(longLabel);
    ASSERT_NE(second, std::string::npos);
    const size_t lineStart = run.out.rfind('\n', second) + 1;
    const size_t firstStart = run.out.rfind('\n', first) == std::string::npos ? 0 : run.out.rfind('\n', first) + 1;
    EXPECT_EQ(run.out.find("pos (", first) - firstStart, run.out.find("pos (", second) - lineStart);
    EXPECT_EQ(run.out.find("pos (", second) - second, longLabel.size() + 1);
}

// Alt + C, then Forward held for two seconds at 60 frames a second, then let go.
TEST_F(SandboxRun, FlightScriptFliesTheDistanceOfTheRamp) {
    const Outcome run = Play(
        "3 key hold Alt C\n"
        "10-129 key hold I\n"
        "260 end\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<TraceRow> rows = ReadTrace(out() / "trace.csv");
    ASSERT_EQ(rows.size(), 260u);
    auto at = [&](int frame) { return rows[static_cast<size_t>(frame - 1)]; };

    // Before Alt + C the host owns its camera; from that frame on the plug-in does.
    for (int f : {1, 2}) {
        EXPECT_EQ(at(f).freeCamera, 0) << f;
        EXPECT_EQ(at(f).patch0, 0x89);
        EXPECT_EQ(at(f).patch1, 0x8E);
    }
    for (int f : {3, 10, 129, 260}) {
        EXPECT_EQ(at(f).freeCamera, 1) << f;
        EXPECT_EQ(at(f).patch0, 0xEB);
        EXPECT_EQ(at(f).patch1, 0x6D);
    }
    // The clock reads floor(frame * 1000 / 60): frames 10 to 129 span 2000 ms.
    EXPECT_EQ(at(9).time, 150);
    EXPECT_EQ(at(129).time, 2150);

    // The speed grows by 5 units/s each second and reaches 10 after 2 s: 10
    // units over the ramp. Each frame first raises the speed by 5 * dt and
    // then steps by speed * dt, which adds 5 * sum(dt^2) / 2: the frames last
    // 16, 17, 17 ms, forty times, so sum(dt^2) = 40 * 834 ms^2 = 0.03336 s^2,
    // and the distance is 10 + 5 * 0.03336 / 2 = 10.0834.
    EXPECT_NEAR(HorizontalDistance(at(9), at(129)), 10.0834, 0.002);
    // Let go, it slows at the same rate: 20 - 10.0834 = 9.9166 more, then stands.
    EXPECT_NEAR(HorizontalDistance(at(129), at(249)), 9.9166, 0.002);
    EXPECT_NEAR(HorizontalDistance(at(249), at(260)), 0, 1e-6);
    // Level flight along the view's heading.
    EXPECT_NEAR(at(249).z, at(9).z, 1e-4);
    const double ux = at(129).x - at(9).x, uy = at(129).y - at(9).y;
    EXPECT_NEAR(ux * at(9).dy - uy * at(9).dx, 0, 1e-3 * 10);
    EXPECT_GT(ux * at(9).dx + uy * at(9).dy, 0);

    // The summary points at the results; the settings file is where the plug-in wrote it.
    EXPECT_NE(run.out.find("trace:       " + (out() / "trace.csv").string()), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(game() / "CLEO" / "Pelorix.cfg"));
    EXPECT_NE(ReadText(game() / "CLEO" / "Pelorix.cfg").find("Forward=73"), std::string::npos);
}

// The host camera behind the player, then the free camera lifted back over
// the square: ground grid, buildings and the strolling characters.
TEST_F(SandboxRun, ScreenshotsShowTheWorld) {
    const Outcome run = Play(
        "1 screenshot behind-player.png\n"
        "2 key hold Alt C\n"
        "3-240 key hold Num+ K\n"
        "100 mouse 0 -400\n"
        "240 screenshot over-the-square.png\n"
        "240 print over the square\n",
        {"--size", "640x360"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("over the square"), std::string::npos);
    hostsim::Picture behind, over;
    ASSERT_TRUE(hostsim::LoadPng((out() / "behind-player.png").string(), behind));
    ASSERT_TRUE(hostsim::LoadPng((out() / "over-the-square.png").string(), over));
    ASSERT_EQ(behind.width, 640);
    ASSERT_EQ(behind.height, 360);

    // The host camera looks down at the player from behind: sky above, grass
    // below, the player's red in the middle of the screen.
    EXPECT_TRUE(IsSky(behind.At(180, 2)));
    EXPECT_TRUE(IsGrass(behind.At(320, 355)));
    EXPECT_TRUE(IsPlayerRed(behind.At(320, 200)));
    EXPECT_GT(CountPixels(behind, IsPlayerRed), 2000);

    EXPECT_GT(CountPixels(over, IsGrass), 640 * 360 / 2);
    EXPECT_GT(CountPixels(over, IsPlayerRed), 20);
    EXPECT_TRUE(MatchesGolden(over, "sandbox_over_the_square"));
}

TEST_F(SandboxRun, MistakesAreOneLineAndNotZero) {
    std::ofstream(dir_ / "bad.txt") << "1 key hold Alt C\n\n3 key down Foo\n";
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    } cases[] = {
        {{"--bogus"}, 2, "--bogus"},
        {{"--headless"}, 2, "--headless needs --script or --demo"},
        {{"--demo", "--script", "x"}, 2, "exclude each other"},
        {{"--demo", "--fps", "0"}, 2, "--fps must be 1 to 1000"},
        {{"--demo", "--size", "10x10"}, 2, "--size must be WIDTHxHEIGHT"},
        {{"--demo", "--size", "640x"}, 2, "--size must be WIDTHxHEIGHT"},
        {{"--script", (dir_ / "bad.txt").string()}, 2, (dir_ / "bad.txt").string() + ":3: unknown key \"Foo\""},
        {{"--script", (dir_ / "missing.txt").string()}, 2, "cannot read the script"},
        {{"--demo", "--game-dir", (dir_ / "nowhere").string(), "--out", out().string()}, 1,
         "game directory " + (dir_ / "nowhere").string() + " does not exist"},
        {{"--demo", "--game-dir", (dir_ / "bad.txt").string(), "--out", out().string()}, 1,
         "game directory " + (dir_ / "bad.txt").string() + " is not a directory"},
        {{"--demo", "--game-dir", game().string(), "--plugin", (dir_ / "bad.txt").string(), "--out", out().string()},
         1, "cannot load the plug-in"},
        {{"--demo", "--game-dir", game().string(), "--game-build", dir_.string(), "--out", out().string()}, 1,
         "cannot run the game build: no Brisel.fp in " + dir_.string()},
        {{"--demo", "--game-dir", game().string(), "--game-build", (dir_ / "nowhere").string(), "--out",
          out().string()},
         1, "cannot run the game build: " + (dir_ / "nowhere").string() + " does not exist"},
        {{"--demo", "--game-build", dir_.string(), "--plugin", "x"}, 2, "--plugin excludes --game-build"},
        {{"--demo", "--game-fpu-mode", "0x27F"}, 2, "--game-fpu-mode needs --game-build"},
        {{"--demo", "--game-build", dir_.string(), "--game-fpu-mode", "27F"}, 2,
         "--game-fpu-mode must be 0x followed by one to four hexadecimal digits"},
        {{"--demo", "--game-build", dir_.string(), "--game-fpu-mode", "0x10000"}, 2, "--game-fpu-mode must be"},
        {{"--demo", "--game-build", dir_.string(), "--game-fpu-mode", "0xG7F"}, 2, "--game-fpu-mode must be"},
        {{"--demo", "--game-mxcsr", "0x7F80"}, 2, "--game-mxcsr needs --game-build"},
        {{"--demo", "--game-build", dir_.string(), "--game-mxcsr", "7F80"}, 2,
         "--game-mxcsr must be 0x followed by one to four hexadecimal digits"},
        {{"--demo", "--game-build", dir_.string(), "--game-mxcsr", "0x11F80"}, 2, "--game-mxcsr must be"},
    };
    for (const auto& c : cases) {
        const Outcome run = Sandbox(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << ": " << run.err;
        EXPECT_EQ(run.err.rfind("pelorix-sandbox: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
}

TEST_F(SandboxRun, HelpListsEveryOptionAndTheScriptLanguage) {
    const Outcome run = Sandbox({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--game-dir", "--plugin", "--script", "--demo", "--print-demo", "--headless", "--window",
                               "--out", "--trace", "--size", "--fps", "--frames", "--grab-mouse", "--game-build", "--game-fpu-mode", "--game-mxcsr", "screenshot",
                               "key down|up|hold", "Num0-Num9"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    const Outcome demo = Sandbox({"--print-demo"});
    EXPECT_EQ(demo.exitCode, 0);
    EXPECT_NE(demo.out.find("key hold Alt C"), std::string::npos);
}

// A real window on a virtual X display: a few frames with scripted keys, a
// screenshot of the window with the key hint along its top, and the script's
// "end" ending the run.
TEST_F(SandboxRun, WindowOpensUnderXvfb) {
    std::string xvfbRun;
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (fs::exists(fs::path(dir) / "xvfb-run")) xvfbRun = (fs::path(dir) / "xvfb-run").string();
    ASSERT_FALSE(xvfbRun.empty()) << "xvfb-run is missing: scripts/setup installs it";
    // The picture before the flight: the clock runs in real milliseconds, and
    // on a loaded machine slow frames fly the camera far enough to face a
    // building.
    std::ofstream(dir_ / "script.txt") << "5 key hold Alt C\n8 screenshot window.png\n10-30 key hold I\n40 end\n";
    const Outcome run = RunProgram({xvfbRun, "-a", "-s", "-screen 0 1024x768x24", PX_SANDBOX, "--window",
                                    "--size", "640x360", "--script", (dir_ / "script.txt").string(),
                                    "--game-dir", game().string(), "--out", out().string(), "--trace",
                                    (out() / "window.csv").string()},
                                   dir_,
                                   // SDL's X11 backend loads X libraries at run time and unloads
                                   // them at the end; what they keep then has no module that a
                                   // suppression could name. The headless tests check our leaks.
                                   {"ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    hostsim::Picture window;
    ASSERT_TRUE(hostsim::LoadPng((out() / "window.png").string(), window));
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(window.height, 360);
    EXPECT_FALSE(IsSky(window.At(180, 2))) << "the key hint's dark band";
    // Below the band the world: the sky shows somewhere along the top. Where
    // exactly depends on how far the player has turned the host camera in
    // real time before the free camera takes it.
    int sky = 0;
    for (int x = 0; x < window.width; ++x) sky += IsSky(window.At(x, 27)) ? 1 : 0;
    EXPECT_GT(sky, 0);
    EXPECT_GT(CountPixels(window, IsGrass), 640 * 360 / 3);
    const std::vector<TraceRow> rows = ReadTrace(out() / "window.csv");
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows[3].freeCamera, 0);
    EXPECT_EQ(rows[39].freeCamera, 1);
    EXPECT_EQ(rows[39].patch0, 0xEB);
    // Real milliseconds: the clock went on, and Forward moved the camera.
    EXPECT_GT(rows[39].time, rows[0].time);
    EXPECT_GT(HorizontalDistance(rows[8], rows[39]), 0.05);
}

// The built-in demonstration, headless: the settings screen, the prompt and
// the animation windows on its screenshots, and the settings file holding what
// it set there ("Rotation Speed" dragged to 240, "Mouse X+" bound to H).
TEST_F(SandboxRun, DemonstrationSetsTheSettingsAndPlaysTheDemoAnimation) {
    const Outcome run = Sandbox({"--demo", "--game-dir", game().string(), "--out", out().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* said : {"Defaults", "Mouse X+ bound to H", "Open demo.pxr", "Play"})
        EXPECT_NE(run.out.find(said), std::string::npos) << said;
    const std::string settings = ReadText(game() / "CLEO" / "Pelorix.cfg");
    EXPECT_NE(settings.find("Mouse_Speed=240"), std::string::npos) << settings;
    EXPECT_NE(settings.find("MouseX+=72"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Forward=73"), std::string::npos) << settings;

    // The settings screen darkens the world below its widgets: the same view
    // before (05) and with the screen up (06), where no widget lies.
    hostsim::Picture restored, settingsShown;
    ASSERT_TRUE(hostsim::LoadPng((out() / "05-restored.png").string(), restored));
    ASSERT_TRUE(hostsim::LoadPng((out() / "06-settings-dragging.png").string(), settingsShown));
    auto brightness = [](const hostsim::Picture& p) {
        double sum = 0;
        for (int y = 600; y < 715; ++y)
            for (int x = 200; x < 900; ++x) sum += p.At(x, y)[0] + p.At(x, y)[1] + p.At(x, y)[2];
        return sum;
    };
    EXPECT_LT(brightness(settingsShown), 0.4 * brightness(restored));
    // The track moves the camera while choosing in the windows does not.
    const std::vector<TraceRow> rows = ReadTrace(out() / "trace.csv");
    ASSERT_GT(rows.size(), 1290u);
    EXPECT_GT(HorizontalDistance(rows[1100], rows[1279]), 1.0);  // frames 1101 and 1280: the track plays
    EXPECT_NEAR(HorizontalDistance(rows[1000], rows[1030]), 0, 1e-6);  // choosing in the windows moves nothing
}

// The demonstration's path, as a user checks it: the .pxr it saved passes
// `pxr validate`, `pxr build` of the path file beside it writes the same
// bytes, and the camera ends the path on node 4's place.
TEST_F(SandboxRun, DemonstrationSavesAPathThatPxrRebuilds) {
    const Outcome run = Sandbox({"--demo", "--game-dir", game().string(), "--out", out().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const fs::path folder = game() / "CLEO" / "Pelorix";
    ASSERT_TRUE(fs::exists(folder / "path1.pxr"));
    ASSERT_TRUE(fs::exists(folder / "path1.pxrpath"));
    const Outcome validate = RunProgram({PX_PXR, "validate", (folder / "path1.pxr").string()}, dir_);
    EXPECT_EQ(validate.exitCode, 0) << validate.out << validate.err;
    const fs::path rebuilt = dir_ / "rebuilt.pxr";
    const Outcome build =
        RunProgram({PX_PXR, "build", (folder / "path1.pxrpath").string(), "-o", rebuilt.string()}, dir_);
    ASSERT_EQ(build.exitCode, 0) << build.err;
    EXPECT_EQ(ReadText(rebuilt), ReadText(folder / "path1.pxr"));

    // Node 4's place, from the path file's last node line.
    const std::string nodes = ReadText(folder / "path1.pxrpath");
    const size_t last = nodes.rfind("\nnode ");
    ASSERT_NE(last, std::string::npos);
    std::istringstream line(nodes.substr(last + 6));
    double x = 0, y = 0, z = 0;
    line >> x >> y >> z;
    const std::vector<TraceRow> rows = ReadTrace(out() / "trace.csv");
    ASSERT_GT(rows.size(), 2135u);
    const TraceRow& end = rows[2134];  // frame 2135: the path has ended and holds its last pose
    EXPECT_NEAR(end.x, x, 1e-3);
    EXPECT_NEAR(end.y, y, 1e-3);
    EXPECT_NEAR(end.z, z, 1e-3);
}

// Run again in the same game directory, the demonstration does what it did:
// the path it saved last time neither takes its name nor gets played.
TEST_F(SandboxRun, DemonstrationRunsAlikeASecondTime) {
    const fs::path second = dir_ / "second";
    // The settings the demonstration changes are put back as they were, so
    // that only what it saved in the animation folder is left of the first run.
    const fs::path settings = game() / "CLEO" / "Pelorix.cfg";
    const bool hadSettings = fs::exists(settings);
    const std::string before = hadSettings ? ReadText(settings) : "";
    ASSERT_EQ(Sandbox({"--demo", "--game-dir", game().string(), "--out", out().string()}).exitCode, 0);
    if (hadSettings) {
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << before;
    } else {
        fs::remove(settings);
    }
    ASSERT_EQ(Sandbox({"--demo", "--game-dir", game().string(), "--out", second.string()}).exitCode, 0);
    EXPECT_EQ(ReadText(second / "trace.csv"), ReadText(out() / "trace.csv"));
    EXPECT_FALSE(fs::exists(game() / "CLEO" / "Pelorix" / "path2.pxr"));
}

// px-gamehost: loads the game build's DLLs into a fresh simulated host on the
// emulated CPU, attaches them, runs frames, and says what it saw. For a look
// at a build's DLLs without the sandbox's window or scripts.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "hostsim/gamehost/gamehost.h"
#include "hostsim/hostsim.h"

namespace {

constexpr int kAlt = 18, kC = 'C', kNumStar = 106, kNumSlash = 111;

// What the check does before its free frames, so that the panels' code runs
// and not only the camera's: the free camera on (Alt + C), the animation
// windows (Num *) with the cursor moving over them, closed again, then the
// settings screen (Num /), left open so that the last frame has it to draw.
// Closing the settings screen saves them; the check never does, so that it
// writes nothing into the game directory.
struct Step {
    int frame;
    int keys[2];
    bool down;
};
constexpr Step kSteps[] = {
    {2, {kAlt, kC}, true},       {3, {kAlt, kC}, false},       {5, {kNumStar, 0}, true},
    {6, {kNumStar, 0}, false},   {16, {kNumStar, 0}, true},    {17, {kNumStar, 0}, false},
    {19, {kNumSlash, 0}, true},  {20, {kNumSlash, 0}, false},
};
constexpr int kCheckFrames = 30;
// Frames in which the cursor moves, with the windows and then the screen shown.
bool MovesMouse(int frame) { return (frame >= 7 && frame <= 15) || (frame >= 21 && frame <= 29); }

int Usage(const std::string& message) {
    std::fprintf(stderr, "px-gamehost: %s (see --help)\n", message.c_str());
    return 2;
}

// Runs one frame of 16 ms; false (with the failure said) once the DLLs stopped.
bool RunFrame(int frame) {
    hostsim::Frame(16);
    const std::string failure = gamehost::GameBuildFailure();
    if (failure.empty()) return true;
    std::fprintf(stderr, "px-gamehost: frame %d: %s\n", frame, failure.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "px-gamehost: the game build's Pelorix.asi and Brisel.fp on an emulated 32-bit CPU in the simulated host.\n"
        "Its check turns the free camera on, opens the animation windows and the settings screen, runs --frames\n"
        "more and fails when the DLLs stop or the last frame draws nothing.",
        "px-gamehost"};
    std::string build, gameDirectory = PX_GAME_TREE;
    int frames = 60;
    bool countInstructions = false;
    app.add_option("DIR", build, "where Pelorix.asi and Brisel.fp are (a game directory or build/game)")->required();
    app.add_option("--game-dir", gameDirectory, "game directory; becomes the current directory")->capture_default_str();
    app.add_option("--frames", frames, "frames of 16 ms to run after the check's own")->capture_default_str();
    app.add_flag("--instructions", countInstructions,
                 "count the emulated instructions of the last frame (settings screen open; slower)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return Usage(e.what());
    }
    if (frames < 0) return Usage("--frames must not be negative");
    std::error_code ec;
    const std::string dlls = std::filesystem::absolute(build, ec).string();
    std::filesystem::current_path(gameDirectory, ec);
    if (ec) {
        std::fprintf(stderr, "px-gamehost: cannot enter %s: %s\n", gameDirectory.c_str(), ec.message().c_str());
        return 1;
    }

    hostsim::NewHost();
    std::string error;
    if (!gamehost::StartGameBuild(dlls, error)) {
        std::fprintf(stderr, "px-gamehost: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& name : gamehost::UnservedImports()) std::printf("unserved import: %s\n", name.c_str());
    std::printf("attached Brisel.fp and Pelorix.asi\n");
    for (int i = 1; i <= kCheckFrames; ++i) {
        for (const Step& step : kSteps)
            if (step.frame == i)
                for (int key : step.keys)
                    if (key != 0) hostsim::SetKey(key, step.down);
        if (MovesMouse(i)) hostsim::MoveMouse(7, -4);
        if (!RunFrame(i)) return 1;
    }
    if (countInstructions) gamehost::CountGameBuildInstructions();
    uint64_t beforeLast = 0;
    for (int i = 1; i <= frames; ++i) {
        beforeLast = gamehost::GameBuildInstructions();
        if (!RunFrame(kCheckFrames + i)) return 1;
    }
    const size_t commands = hostsim::LastFrameCommands().size();
    const int total = kCheckFrames + frames;
    if (commands == 0) {
        std::fprintf(stderr, "px-gamehost: ran %d frames, but the last drew nothing with the settings screen open\n",
                     total);
        return 1;
    }
    std::printf("ran %d frames (free camera, animation windows, settings screen); %zu draw commands in the last\n",
                total, commands);
    if (countInstructions)
        std::printf("%llu instructions in the last frame\n",
                    static_cast<unsigned long long>(gamehost::GameBuildInstructions() - beforeLast));
    gamehost::StopGameBuild();
    return 0;
}

// px-gamehost: loads the game build's DLLs into a fresh simulated host on the
// emulated CPU, attaches them, runs frames, and says what it saw. For a look
// at a build's DLLs without the sandbox's window or scripts.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "hostsim/gamehost/gamehost.h"
#include "hostsim/hostsim.h"

int main(int argc, char** argv) {
    CLI::App app{
        "px-gamehost: the game build's Pelorix.asi and Brisel.fp on an emulated 32-bit CPU in the simulated host",
        "px-gamehost"};
    std::string build, gameDirectory = PX_GAME_TREE;
    int frames = 60;
    app.add_option("DIR", build, "where Pelorix.asi and Brisel.fp are (a game directory or build/game)")->required();
    app.add_option("--game-dir", gameDirectory, "game directory; becomes the current directory")->capture_default_str();
    app.add_option("--frames", frames, "frames of 16 ms to run after loading")->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    if (frames < 0) {
        std::fprintf(stderr, "px-gamehost: --frames must not be negative\n");
        return 2;
    }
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
    for (int i = 1; i <= frames; ++i) {
        hostsim::Frame(16);
        const std::string failure = gamehost::GameBuildFailure();
        if (!failure.empty()) {
            std::fprintf(stderr, "px-gamehost: frame %d: %s\n", i, failure.c_str());
            return 1;
        }
    }
    std::printf("ran %d frames; %zu draw commands in the last\n", frames, hostsim::LastFrameCommands().size());
    gamehost::StopGameBuild();
    return 0;
}

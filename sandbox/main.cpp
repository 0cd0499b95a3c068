// pelorix-sandbox: the simulated game with the real plug-in library, in a
// window or headless from a script.
#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdint>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "demo_script.h"
#include "keys.h"
#include "run.h"
#include "script.h"

namespace {

namespace fs = std::filesystem;

// At 1000 frames a second a frame lasts 1 ms, the shortest non-zero step that Game::Frame's whole
// milliseconds can express.
constexpr int kMaxFps = 1000;

// Ends in the middle of a line on purpose: main appends the key names and the range of plain codes
// to it.
const char* const kFooter = R"(
Without --script or --demo a window opens: keys and mouse go to the game as
Win32 virtual keys and the host's mouse record. Alt + C switches the free
camera. With a script the run is headless (unless --window): fixed frame time,
screenshots as the script asks, a CSV trace.

Script lines: FRAMES COMMAND ARGS, FRAMES a number (from 1) or a range N-M.
  key down|up|hold KEY...   mouse DX DY   button down|up|hold left|right|middle
  wheel up|down   reset   screen W H   screenshot FILE.png   print TEXT   end
Keys: )";

// Returns the exit status 2, so that main can report and leave in one statement. Unreadable or
// malformed scripts also end with 2; an output directory that cannot be created ends with 1.
int Usage(const std::string& message) {
    std::fprintf(stderr, "pelorix-sandbox: %s (see --help)\n", message.c_str());
    return 2;
}

// An empty file counts as read and gives an empty text; a file that cannot be opened gives false
// and leaves the text as it was.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

// The conditions run from left to right: number, 'x', number, then a try at one more character,
// which must fail. "1280x720" passes and "1280x720p" does not. Both numbers may already be
// overwritten when it returns false, so the caller must not go on with them.
bool ParseSize(const std::string& text, int& width, int& height) {
    char x = 0, extra = 0;
    std::istringstream in(text);
    return static_cast<bool>(in >> width >> x >> height) && x == 'x' && !(in >> extra) && width >= 16 &&
           height >= 16 && width <= sandbox::kMaxScreenSide && height <= sandbox::kMaxScreenSide;
}

// An x87 control word or an MXCSR: 0x followed by one to four hexadecimal
// digits (MXCSR has no bits to set above them).
bool ParseHexWord(const std::string& text, uint16_t& word) {
    // A length of 3 to 6 means one to four digits, so the value is at most 0xFFFF and the cast to
    // 16 bits below loses nothing.
    if (text.size() < 3 || text.size() > 6 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    unsigned value = 0;
    for (size_t i = 2; i < text.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        // Digits sort before lower-case letters, so one comparison tells them apart. "0x27F"
        // builds up as 2, then 2 * 16 + 7 = 39, then 39 * 16 + 15 = 639.
        value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    word = static_cast<uint16_t>(value);
    return true;
}

// Works on the text of the path, so the target need not exist; "." and ".." are folded without
// following symbolic links. The result depends on the current directory at the time of the call.
std::string Absolute(const std::string& path) {
    std::error_code ignored;
    return fs::absolute(path, ignored).lexically_normal().string();
}

}  // namespace

// Runs in a fixed order: the options are parsed and checked, the script is read and parsed, and
// only then are files removed or directories made. A mistake on the command line or in the script
// therefore ends the run before anything on disk has changed.
int main(int argc, char** argv) {
    CLI::App app{"pelorix-sandbox: the simulated game with the real Pelorix plug-in, in a window or headless.",
                 "pelorix-sandbox"};
    app.footer(std::string(kFooter) + sandbox::KnownKeyNames() + ", or a code 1-255.");
    std::string gameDirectory = PX_GAME_TREE, pluginPath = PELORIX_LIBRARY, scriptPath, outDirectory = "sandbox-out",
                tracePath, size = "1280x720";
    bool demo = false, printDemo = false, headless = false, window = false, grabMouse = false;
    int fps = 60, frames = 0;
    app.add_option("--game-dir", gameDirectory, "game directory; becomes the current directory")
        ->capture_default_str();
    std::string gameBuild;
    // The option is kept so that --game-build can exclude it. The exclusion applies when both are
    // given on the command line; the default value of the plug-in path does not trigger it.
    CLI::Option* plugin =
        app.add_option("--plugin", pluginPath, "the plug-in library to load")->capture_default_str();
    app.add_option("--game-build", gameBuild,
                   "run the game build's Pelorix.asi and Brisel.fp from DIR on an emulated 32-bit CPU instead")
        ->type_name("DIR")
        ->excludes(plugin);
    std::string fpuMode;
    // Kept for its count(), which tells an option that was given from one that was left out; the
    // text alone could not tell an absent option from one given an empty value.
    CLI::Option* fpuModeOption =
        app.add_option("--game-fpu-mode", fpuMode,
                       "x87 control word the game build's hooks are called with (default 0x07F, as a Direct3D 9 game "
                       "runs its main thread; 0x27F as Windows starts a thread)")
            ->type_name("0xHHHH");
    std::string mxcsr;
    CLI::Option* mxcsrOption =
        app.add_option("--game-mxcsr", mxcsr,
                       "MXCSR (SSE mode) the game build's hooks are called with (default 0x1F80, as Windows starts a "
                       "thread; 0x7F80 rounds toward zero, 0x3F80 down, 0x5F80 up)")
            ->type_name("0xHHHH");
    app.add_option("--script", scriptPath, "play this script (headless unless --window)");
    app.add_flag("--demo", demo, "play the built-in demonstration (headless unless --window)");
    app.add_flag("--print-demo", printDemo, "print the built-in demonstration script and exit");
    app.add_flag("--headless", headless, "run without a window (needs --script or --demo)");
    app.add_flag("--window", window, "open a window, also with a script");
    app.add_option("--out", outDirectory, "where screenshots go")->capture_default_str();
    app.add_option("--trace", tracePath, "CSV trace, one row per frame (headless default: OUT/trace.csv)");
    app.add_option("--size", size, "screen size WIDTHxHEIGHT")->capture_default_str();
    app.add_option("--fps", fps, "headless frames per second (fixed frame time)")->capture_default_str();
    app.add_option("--frames", frames, "window: stop after this many frames (0: when closed)");
    app.add_flag("--grab-mouse", grabMouse, "window: keep the pointer in the window for mouse look");
    // CallForHelp derives from ParseError, so it has to be caught first; otherwise --help would be
    // reported as a usage error with status 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return Usage(e.what());
    }

    // Comes before the checks of option combinations, so printing does not depend on the others.
    // The text goes out unchanged and can be saved and played with --script.
    if (printDemo) {
        std::fputs(sandbox::kDemoScript, stdout);
        return 0;
    }
    if (demo && !scriptPath.empty()) return Usage("--demo and --script exclude each other");
    if (headless && window) return Usage("--headless and --window exclude each other");
    // Decides both whether a script is parsed and, without --window, whether the run is headless.
    const bool scripted = demo || !scriptPath.empty();
    if (headless && !scripted) return Usage("--headless needs --script or --demo");
    if (fps < 1 || fps > kMaxFps) return Usage("--fps must be 1 to " + std::to_string(kMaxFps));
    if (frames < 0) return Usage("--frames must not be negative");
    // Starts as the default and is replaced when the option is given. The mode applies to the game
    // build's hooks, so the option is refused without --game-build, and the same holds for the
    // MXCSR below.
    uint16_t hookControlWord = gamehost::kGameThreadControlWord;
    if (fpuModeOption->count() > 0) {
        if (gameBuild.empty()) return Usage("--game-fpu-mode needs --game-build");
        if (!ParseHexWord(fpuMode, hookControlWord))
            return Usage("--game-fpu-mode must be 0x followed by one to four hexadecimal digits");
    }
    uint16_t hookMxcsr = gamehost::kGameThreadMxcsr;
    if (mxcsrOption->count() > 0) {
        if (gameBuild.empty()) return Usage("--game-mxcsr needs --game-build");
        if (!ParseHexWord(mxcsr, hookMxcsr))
            return Usage("--game-mxcsr must be 0x followed by one to four hexadecimal digits");
    }

    sandbox::RunOptions options;
    if (!ParseSize(size, options.width, options.height))
        return Usage("--size must be WIDTHxHEIGHT, each 16 to " + std::to_string(sandbox::kMaxScreenSide));
    std::string scriptText = demo ? sandbox::kDemoScript : "";
    const std::string scriptName = demo ? "demo" : scriptPath;
    // The script is opened by the path as typed, which works because the game directory has not
    // yet become the current one.
    if (!scriptPath.empty() && !ReadFile(scriptPath, scriptText)) {
        std::fprintf(stderr, "pelorix-sandbox: %s: cannot read the script\n", scriptPath.c_str());
        return 2;
    }
    sandbox::ScriptError error;
    // A window without a script skips the parser and leaves options.script as constructed. Errors
    // are printed as name:line: message, with "demo" as the name of the built-in script.
    if (scripted && !sandbox::ParseScript(scriptText, options.script, error)) {
        std::fprintf(stderr, "pelorix-sandbox: %s:%d: %s\n", scriptName.c_str(), error.line, error.message.c_str());
        return 2;
    }

    // Paths are taken from where we were started; the game directory becomes current.
    options.gameDirectory = Absolute(gameDirectory);
    options.pluginPath = Absolute(pluginPath);
    // Left unset without the option: Game::Start picks the emulated build when its directory
    // string is not empty, and the plug-in library otherwise.
    if (!gameBuild.empty()) options.gameBuildDirectory = Absolute(gameBuild);
    options.gameControlWord = hookControlWord;
    options.gameMxcsr = hookMxcsr;
    options.outDirectory = Absolute(outDirectory);
    options.fps = fps;
    options.frames = frames;
    options.grabMouse = grabMouse;
    std::error_code ec;
    // The demonstration saves the path it makes as path1; one saved by an
    // earlier run would take the name (the window offers path2) and the load
    // window would play the old one. Each run starts without it.
    if (demo) {
        // A file that does not exist is no error here, and a failed removal does not stop the run:
        // ec is not looked at until create_directories below has set it anew.
        for (const char* saved : {"path1.pxr", "path1.pxrpath"})
            fs::remove(fs::path(options.gameDirectory) / "CLEO" / "Pelorix" / saved, ec);
    }
    // --demo alone runs headless, --demo --window opens a window, and no script at all opens one
    // too.
    const bool useWindow = window || !scripted;
    // An explicit --trace counts in both modes. Without it a headless run writes trace.csv into
    // the output directory, and a window run gets no trace path.
    if (!tracePath.empty()) options.tracePath = Absolute(tracePath);
    else if (!useWindow) options.tracePath = (fs::path(options.outDirectory) / "trace.csv").string();
    // Has to come before the run, because screenshots and the default trace go there. A directory
    // that already exists is not an error.
    fs::create_directories(options.outDirectory, ec);
    if (ec) {
        std::fprintf(stderr, "pelorix-sandbox: cannot create %s: %s\n", options.outDirectory.c_str(),
                     ec.message().c_str());
        return 1;
    }
    return useWindow ? sandbox::RunWindow(options) : sandbox::RunHeadless(options);
}

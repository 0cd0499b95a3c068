#include "run.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "game.h"
#include "key_hint.h"
#include "hostsim/gamehost/gamehost.h"
#include "hostsim/hostsim.h"
#include "hostsim/render/renderer.h"
#include "os/win32.h"
#include "sdl_keys.h"
#include "world_view.h"

namespace sandbox {

namespace {

namespace fs = std::filesystem;

constexpr int kCapsLock = 20;
constexpr uint32_t kWindowFrameMs = 16;  // the window's pace, about 60 frames a second

void Fail(const std::string& message) { std::fprintf(stderr, "pelorix-sandbox: %s\n", message.c_str()); }

void DrawWorldUnder(SDL_Renderer* renderer, int width, int height, void*) { DrawWorld(renderer, width, height); }

// A trace file that is closed on every path out.
struct Trace {
    std::FILE* file = nullptr;
    ~Trace() {
        if (file != nullptr) std::fclose(file);
    }
    bool Open(const std::string& path) {
        if (path.empty()) return true;
        file = std::fopen(path.c_str(), "w");
        if (file == nullptr) return false;
        WriteTraceHeader(file);
        return true;
    }
    void Add(const FrameRecord& record) {
        if (file != nullptr) WriteTraceRow(file, record);
    }
    bool Close() {
        if (file == nullptr) return true;
        const bool ok = std::ferror(file) == 0;
        const bool closed = std::fclose(file) == 0;
        file = nullptr;
        return ok && closed;
    }
};

// Plays a script's actions frame by frame: input before the frame,
// screenshots and summary lines after it.
class ScriptPlayer {
public:
    explicit ScriptPlayer(const Script& script) : script_(script) {
        // The summary's label column as wide as its longest label, so that the
        // columns after it line up.
        for (const Action& a : script.actions)
            if (a.kind == ActionKind::Print) labelWidth_ = std::max(labelWidth_, static_cast<int>(a.text.size()));
    }
    int LabelWidth() const { return labelWidth_; }

    void Before(int frame, Game& game) {
        for (; next_ < script_.actions.size() && script_.actions[next_].frame <= frame; ++next_) {
            const Action& a = script_.actions[next_];
            if (a.frame < frame) continue;
            switch (a.kind) {
                case ActionKind::KeyDown: game.SetKey(a.code, true); break;
                case ActionKind::KeyUp: game.SetKey(a.code, false); break;
                case ActionKind::ButtonDown: game.SetButton(a.code, true); break;
                case ActionKind::ButtonUp: game.SetButton(a.code, false); break;
                case ActionKind::MouseMove: game.MoveMouse(a.dx, a.dy); break;
                case ActionKind::Wheel: game.TurnWheel(a.code == 1); break;
                case ActionKind::Reset: game.ResetHost(); break;
                case ActionKind::Screen: game.SetScreenSize(a.code, a.height); break;
                case ActionKind::Screenshot:
                case ActionKind::Print: after_.push_back(&a); break;
            }
        }
    }

    // The screenshots and summary lines of the frame just run, in line order.
    std::vector<const Action*> TakeAfter() {
        std::vector<const Action*> out;
        out.swap(after_);
        return out;
    }

private:
    const Script& script_;
    size_t next_ = 0;
    std::vector<const Action*> after_;
    int labelWidth_ = 0;
};

std::string ScreenshotPath(const RunOptions& options, const std::string& file) {
    const fs::path path(file);
    return path.is_absolute() ? file : (fs::path(options.outDirectory) / path).string();
}

// Screenshots and summary lines after a frame; false when a picture could not be saved.
bool DoAfter(ScriptPlayer& player, const RunOptions& options, const FrameRecord& record,
             const std::function<bool(const std::string&, std::string&)>& saveScreenshot) {
    for (const Action* a : player.TakeAfter()) {
        if (a->kind == ActionKind::Print) {
            std::printf("%s\n", SummaryLine(record, a->text, player.LabelWidth()).c_str());
            continue;
        }
        const std::string path = ScreenshotPath(options, a->text);
        std::string error;
        std::error_code ignored;
        fs::create_directories(fs::path(path).parent_path(), ignored);
        if (!saveScreenshot(path, error)) {
            Fail("line " + std::to_string(a->line) + ": cannot write the screenshot " + path + ": " + error);
            return false;
        }
    }
    return true;
}

void PrintWhereThingsAre(const RunOptions& options) {
    std::printf("\nscreenshots: %s\n", options.outDirectory.c_str());
    if (!options.tracePath.empty()) std::printf("trace:       %s\n", options.tracePath.c_str());
    std::printf("settings:    %s\n", (fs::path(options.gameDirectory) / "CLEO" / "Pelorix.cfg").c_str());
    // The modes the emulator called the hooks with, as it holds them.
    if (const gamehost::GuestProcess* guest = gamehost::GuestProcess::Current(); guest != nullptr)
        std::printf("game build:  %s, hooks called at x87 0x%04X, MXCSR 0x%04X\n", options.gameBuildDirectory.c_str(),
                    static_cast<unsigned>(guest->HookControlWord()), static_cast<unsigned>(guest->HookMxcsr()));
}

// Starts the game with the plug-in the options name (the Linux build's, or the
// game build's DLLs on the emulated CPU); says why when it cannot.
bool StartGame(Game& game, const RunOptions& options) {
    game.UseGameBuild(options.gameBuildDirectory, options.gameControlWord, options.gameMxcsr);
    std::string error;
    if (game.Start(options.gameDirectory, options.pluginPath, options.width, options.height, error)) return true;
    Fail(error);
    return false;
}

}  // namespace

uint32_t FrameMilliseconds(int n, int fps) {
    const auto at = [fps](int frame) { return static_cast<uint64_t>(frame) * 1000 / static_cast<uint64_t>(fps); };
    return static_cast<uint32_t>(at(n) - at(n - 1));
}

int RunHeadless(const RunOptions& options) {
    Game game;
    if (!StartGame(game, options)) return 1;
    Trace trace;
    if (!trace.Open(options.tracePath)) {
        Fail("cannot write the trace " + options.tracePath);
        return 1;
    }
    // Drawn only for a screenshot, at the host's screen size of that moment.
    std::unique_ptr<hostsim::QueueRenderer> renderer;
    int canvasWidth = 0, canvasHeight = 0;
    auto saveScreenshot = [&](const std::string& path, std::string& why) {
        if (!renderer || canvasWidth != game.ScreenWidth() || canvasHeight != game.ScreenHeight()) {
            canvasWidth = game.ScreenWidth();
            canvasHeight = game.ScreenHeight();
            renderer = std::make_unique<hostsim::QueueRenderer>(hostsim::QueueRenderer::Target::Headless,
                                                                canvasWidth, canvasHeight);
            renderer->SetUnderlay(DrawWorldUnder, nullptr);
        }
        if (!renderer->Ok()) {
            why = renderer->Error();
            return false;
        }
        const std::vector<DrawCommand>& commands = hostsim::LastFrameCommands();
        renderer->DrawFrame(commands.data(), static_cast<int>(commands.size()));
        return renderer->SaveFrame(path, &why);
    };

    ScriptPlayer player(options.script);
    for (int frame = 1; frame <= options.script.lastFrame; ++frame) {
        player.Before(frame, game);
        const FrameRecord record = game.Frame(FrameMilliseconds(frame, options.fps));
        trace.Add(record);
        if (!game.Failure().empty()) {
            Fail("frame " + std::to_string(frame) + ": " + game.Failure());
            return 1;
        }
        if (!DoAfter(player, options, record, saveScreenshot)) return 1;
    }
    if (!trace.Close()) {
        Fail("cannot write the trace " + options.tracePath);
        return 1;
    }
    std::fflush(stdout);
    PrintWhereThingsAre(options);
    return 0;
}

namespace {

// The window's keyboard and mouse into the host's input. A virtual key is
// held while any physical key that gives it is held (both Shift keys hold
// Shift).
class WindowInput {
public:
    WindowInput(Game& game, KeyHint& hint) : game_(game), hint_(hint) {}

    // What the user did about the pointer since the last call: let go of it
    // (Escape, or the window lost focus), or clicked into the window.
    bool TakeLetGo() { return std::exchange(letGo_, false); }
    bool TakeClicked() { return std::exchange(clicked_, false); }

    // Caps Lock's toggle state starts as the desktop has it.
    void MatchCapsLock() {
        const bool on = (SDL_GetModState() & KMOD_CAPS) != 0;
        if (on != ((os::GetKeyState(kCapsLock) & 1) != 0)) {
            game_.SetKey(kCapsLock, true);
            game_.SetKey(kCapsLock, false);
        }
    }

    // False when the window is closed.
    bool Handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: return false;
            case SDL_KEYDOWN:
                if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) letGo_ = true;
                // F1 is the sandbox's own key: the key hint, not a key of the game.
                if (e.key.keysym.scancode == SDL_SCANCODE_F1) {
                    if (e.key.repeat == 0) hint_.Toggle();
                    break;
                }
                if (e.key.repeat == 0) Key(e.key.keysym.scancode, true);
                break;
            case SDL_KEYUP: Key(e.key.keysym.scancode, false); break;
            case SDL_MOUSEMOTION:
                // The host's vertical movement is positive upwards.
                game_.MoveMouse(static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.type == SDL_MOUSEBUTTONDOWN) clicked_ = true;
                const int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                                   : e.button.button == SDL_BUTTON_RIGHT ? 1
                                   : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                          : -1;
                game_.SetButton(button, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL:
                if (e.wheel.y != 0) game_.TurnWheel((e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) != (e.wheel.y > 0));
                break;
            case SDL_WINDOWEVENT:
                // Keys released elsewhere never reach us: let go of everything.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    ReleaseAll();
                    letGo_ = true;
                }
                break;
            default: break;
        }
        return true;
    }

private:
    void Key(SDL_Scancode scancode, bool down) {
        for (int vk : VirtualKeysOf(scancode)) {
            int& holders = held_[vk];
            if (down && holders++ == 0) game_.SetKey(vk, true);
            if (!down && holders > 0 && --holders == 0) game_.SetKey(vk, false);
        }
        if (scancode == SDL_SCANCODE_CAPSLOCK && down) MatchCapsLock();
    }

    void ReleaseAll() {
        for (int vk = 0; vk < 256; ++vk)
            if (held_[vk] > 0) {
                held_[vk] = 0;
                game_.SetKey(vk, false);
            }
        for (int button = 0; button < 3; ++button) game_.SetButton(button, false);
    }

    Game& game_;
    KeyHint& hint_;
    int held_[256] = {};
    bool letGo_ = false, clicked_ = false;
};

// One cursor on the screen, the plug-in's: while the plug-in draws (a panel
// and its cursor are up) the system pointer is hidden and the mouse reports
// movement only, which moves the plug-in's cursor as the game's mouse does.
// Escape or leaving the window gives the pointer back; a click takes it again.
class PointerGrab {
public:
    explicit PointerGrab(bool always) : always_(always) {}
    void Update(WindowInput& input, bool panelsShown) {
        if (input.TakeLetGo()) letGo_ = true;
        if (input.TakeClicked() || (!panelsShown && !always_)) letGo_ = false;
        const bool grab = (always_ || panelsShown) && !letGo_;
        if (grab != (SDL_GetRelativeMouseMode() == SDL_TRUE)) SDL_SetRelativeMouseMode(grab ? SDL_TRUE : SDL_FALSE);
    }

private:
    bool always_;
    bool letGo_ = false;
};

void DrawKeyHint(SDL_Renderer* renderer, int width, int height, void* hint) {
    static_cast<KeyHint*>(hint)->Draw(renderer, width, height);
}

}  // namespace

int RunWindow(const RunOptions& options) {
    Game game;
    if (!StartGame(game, options)) return 1;
    KeyHint hint;
    if (!hint.Load(options.gameDirectory))
        std::fprintf(stderr, "pelorix-sandbox: no font in the game directory for the key hint (F1)\n");
    auto open = [&](int width, int height) {
        auto r = std::make_unique<hostsim::QueueRenderer>(hostsim::QueueRenderer::Target::Window, width, height,
                                                          "Pelorix sandbox");
        r->SetUnderlay(DrawWorldUnder, nullptr);
        r->SetOverlay(DrawKeyHint, &hint);
        r->Attach();
        return r;
    };
    int canvasWidth = game.ScreenWidth(), canvasHeight = game.ScreenHeight();
    std::unique_ptr<hostsim::QueueRenderer> renderer = open(canvasWidth, canvasHeight);
    if (!renderer->Ok()) {
        Fail("cannot open a window: " + renderer->Error() + " (--headless runs without one)");
        return 1;
    }
    PointerGrab grab(options.grabMouse);
    Trace trace;
    if (!trace.Open(options.tracePath)) {
        Fail("cannot write the trace " + options.tracePath);
        return 1;
    }
    WindowInput input(game, hint);
    input.MatchCapsLock();
    ScriptPlayer player(options.script);
    auto saveScreenshot = [&](const std::string& path, std::string& why) { return renderer->SaveFrame(path, &why); };

    uint32_t last = SDL_GetTicks();
    const int lastFrame = options.script.ends ? options.script.lastFrame : 0;
    for (int frame = 1; (options.frames == 0 || frame <= options.frames) && (lastFrame == 0 || frame <= lastFrame);
         ++frame) {
        bool stillOpen = true;
        for (SDL_Event e; SDL_PollEvent(&e);) stillOpen = input.Handle(e) && stillOpen;
        if (!stillOpen) break;
        player.Before(frame, game);
        if (canvasWidth != game.ScreenWidth() || canvasHeight != game.ScreenHeight()) {
            canvasWidth = game.ScreenWidth();
            canvasHeight = game.ScreenHeight();
            renderer.reset();  // one window at a time
            renderer = open(canvasWidth, canvasHeight);
            if (!renderer->Ok()) {
                Fail("cannot open a window: " + renderer->Error());
                return 1;
            }
        }
        // The host's clock runs in real milliseconds.
        const uint32_t now = SDL_GetTicks();
        const FrameRecord record = game.Frame(now - last);
        last = now;
        trace.Add(record);
        if (!game.Failure().empty()) {
            Fail("frame " + std::to_string(frame) + ": " + game.Failure());
            return 1;
        }
        grab.Update(input, record.commands > 0);
        if (!DoAfter(player, options, record, saveScreenshot)) return 1;
        const uint32_t spent = SDL_GetTicks() - now;
        if (spent < kWindowFrameMs) SDL_Delay(kWindowFrameMs - spent);
    }
    if (!trace.Close()) {
        Fail("cannot write the trace " + options.tracePath);
        return 1;
    }
    return 0;
}

}  // namespace sandbox

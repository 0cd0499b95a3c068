// One frame of the plug-in with its settings screen open, against a
// general-purpose immediate-mode toolkit building a comparable panel, in one
// program so that both figures come from the same run on the same machine.
//
//   BM_FrameWithSettings     the whole frame callback: free-camera mode on, the
//                            settings screen shown, the cursor over a slider's
//                            knob, Forward held (camera steps, panels, every
//                            queued command); the renderer is not run
//   BM_FrameWithAnimation    the same with the animation windows shown and a
//                            track of the demo animation playing
//   BM_PeerPanel             Dear ImGui, NewFrame to Render (draw lists built,
//                            no backend): 19 captioned buttons, 12 captioned
//                            sliders, a check box and a 10-row list in a
//                            window, on a screen of the same size
//   BM_FrameAtGameFpuMode    BM_FrameWithSettings with the caller's x87 at 24-bit
//                            precision, as the game calls: the callback sets its
//                            own mode on entry and gives the caller's back
//   BM_FpuModeScope          that save, set and restore alone, from 24 bits
//   BM_FpuModeScopeFromOtherSseMode  the same with the caller's SSE rounding
//                            toward zero, which the scope also sets and restores
//   BM_HeapOfThePanels       the heap the plug-in and the toolkit hold once the
//                            panels are built, and its growth over 10 000 frames
//   BM_PathWith200Nodes/N    a camera path of 200 nodes drawn over the world
//                            (DrawPathInView), N curve points from node to node
//                            (0: nodes only; 60: a resolved track of 2 s a
//                            segment at 30 keys a second); every node marked
//                            and numbered
//
// Counter "commands": draw commands per frame (our queued quads; the peer's
// ImDrawCmd count over its draw lists). Run from the generated game tree
// (build/dev/assets), where the toolkit finds its font when it is loaded;
// scripts/bench does that and prints the table (scripts/bench --instructions:
// the instructions per frame, counted with callgrind).

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/playback.h"
#include "common/fpu_mode.h"
#include "camera/camera_state.h"
#include "common/host_table.h"
#include "common/view_projection.h"
#include "core/driver.h"
#include "hostsim/hostsim.h"
#include "panels/panel_state.h"
#include "path/path_drawing.h"
#include "path/path_editor.h"
#include "settings/settings.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
constexpr uint32_t kFrameMs = 16;
constexpr int kAltKey = 18;
constexpr int kSliderUnderCursor = 3;
constexpr int kHeapFrames = 10'000;

// The heap the plug-in and the toolkit took to load, run their first frames and
// build the panels, measured when the program starts them.
double gHeapHeld = 0;

// Bytes in use on the heap now, mapped blocks included.
double HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// ---------------------------------------------------------------------------
// The plug-in on the simulated host
// ---------------------------------------------------------------------------

// A game directory of our own with the files the plug-in reads, as the current
// directory; the toolkit took its own (the game tree) when it was loaded.
void EnterGameDirectory() {
    const fs::path tree = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "px-frame-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path game = pattern;
    for (const char* file :
         {"MODELS/pelorix.txd", "DATA/FONTS/px_font.DAT", "DATA/FONTS/px_font.TXD", "CLEO/Pelorix/demo.pxr"}) {
        fs::create_directories((game / file).parent_path());
        fs::copy_file(tree / file, game / file);
    }
    fs::current_path(game);
    static const std::string removeAtExit = game.string();
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(removeAtExit, ignored);
    });
}

void TapKey(int key) {
    hostsim::SetKey(key, true);
    hostsim::Frame(kFrameMs);
    hostsim::SetKey(key, false);
    hostsim::Frame(kFrameMs);
}

// Moves the cursor to (x, y) in layout units with the host's mouse, then lets
// one still frame pass so that the mouse record reads no movement.
void PointAt(float x, float y) {
    const float scale = *hostsim::Table().MouseSensitivity * 500;
    hostsim::MoveMouse((x - gCursor.x) / scale, -(y - gCursor.y) / scale);
    hostsim::Frame(kFrameMs);
    hostsim::Frame(kFrameMs);
}

void ClickAt(float x, float y) {
    PointAt(x, y);
    hostsim::SetMouseButton(0, true);
    hostsim::Frame(kFrameMs);
    hostsim::SetMouseButton(0, false);
    hostsim::Frame(kFrameMs);
}

void ClickInWindow(const GUIWindow* window, const GUIElement* element) {
    ClickAt(window->x + HeightToWidth(element->x), window->y + element->y);
}

void ClickListRow(int row) {
    const GUIList* list = gPanels.fileList;
    const float top = list->y - list->rowHeight * list->visibleRows / 2;
    ClickAt(gPanels.loadWindow->x + HeightToWidth(list->x), gPanels.loadWindow->y + top + list->rowHeight * (row + 0.5f));
}

void PointAtSliderKnob() {
    const GUISlider* slider = gPanels.sliders[kSliderUnderCursor];
    PointAt(slider->x + slider->knobOffset, slider->y);
}

// The host, the plug-in loaded and through its first frame and reset,
// free-camera mode on and the settings screen shown. Once per process: the
// plug-in builds its panels once per process too.
void StartPlugin() {
    static bool started = false;
    if (started) return;
    started = true;
    const double before = HeapInUse();
    EnterGameDirectory();
    hostsim::NewHost(hostsim::HostConfig{.screenWidth = kScreenWidth, .screenHeight = kScreenHeight});
    hostsim::SetWorldMoves(false);
    PluginAttach();
    hostsim::Frame(kFrameMs);
    hostsim::Reset();
    hostsim::Frame(kFrameMs);
    hostsim::SetKey(kAltKey, true);
    hostsim::SetKey(gSettings.toggleKey, true);
    hostsim::Frame(kFrameMs);
    hostsim::SetKey(kAltKey, false);
    hostsim::SetKey(gSettings.toggleKey, false);
    hostsim::Frame(kFrameMs);
    TapKey(gSettings.GUI);
    // Less what the simulated host keeps of the frames for its renderer.
    const double hostFrames = static_cast<double>(hostsim::LastFrameCommands().capacity() * sizeof(DrawCommand));
    gHeapHeld = HeapInUse() - before - hostFrames;
}

// The animation windows shown, the demo's first track opened and playing.
void PlayFirstTrack() {
    if (!gPanels.animationShown) TapKey(gSettings.AnimGUI);
    if (gPanels.animState != kAnimStateControl) {
        ClickListRow(0);
        ClickInWindow(gPanels.loadWindow, gPanels.openButton);
        ClickListRow(0);
        ClickInWindow(gPanels.loadWindow, gPanels.loadButton);
    }
    if (gPlayback != nullptr && gPlayback->paused) ClickInWindow(gPanels.controlWindow, gPanels.playButton);
}

// The animation windows hidden and nothing playing.
void HideAnimationWindows() {
    if (gPlayback != nullptr && !gPlayback->paused) ClickInWindow(gPanels.controlWindow, gPanels.playButton);
    if (gPanels.animationShown) TapKey(gSettings.AnimGUI);
}

// PX_BENCH_FRAMES=n runs a frame benchmark for exactly n frames: scripts/bench
// --instructions counts a short and a long run under callgrind and takes the
// difference, so that set-up drops out (this Google Benchmark has no flag for it).
void FramesFromEnvironment(benchmark::internal::Benchmark* benchmark) {
    const char* frames = std::getenv("PX_BENCH_FRAMES");
    const long long count = frames != nullptr ? std::strtoll(frames, nullptr, 10) : 0;
    if (count > 0) benchmark->Iterations(count);
}

// One frame of the plug-in: the clock advanced and the callback run. Not
// inlined, so that callgrind can count it alone (--toggle-collect=*OneFrame*).
[[gnu::noinline]] void OneFrame(const HostTable& host) {
    *host.HostTimeMs += kFrameMs;
    FrameCallback();
}

// Frames of the plug-in's frame callback alone: the host's clock advances, the
// input stays as it is (the cursor still, Forward held), and the queue is
// emptied after each frame as the renderer would.
void RunFrames(benchmark::State& state) {
    const HostTable& host = hostsim::Table();
    hostsim::SetKey(gSettings.Forward, true);
    const float startX = gCamera.position[0], startY = gCamera.position[1], startZ = gCamera.position[2];
    int64_t commands = 0;
    for (auto _ : state) {
        OneFrame(host);
        commands += host.DrawQueue->count;
        host.DrawQueue->count = 0;
        // A track that reached its end starts over, so that every frame plays.
        if (gPlayback != nullptr && gPanels.animationShown && gPlayback->paused) {
            gPlayback->progress = 0;
            gPlayback->paused = 0;
        }
    }
    hostsim::SetKey(gSettings.Forward, false);
    // What the figures claim to measure: the camera flew and the knob under the cursor was lit.
    if (gCamera.position[0] == startX && gCamera.position[1] == startY && gCamera.position[2] == startZ)
        state.SkipWithError("Forward held did not move the camera");
    if (gPanels.sliders[kSliderUnderCursor]->color.a != 255) state.SkipWithError("the cursor is not over the knob");
    state.counters["commands"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kAvgIterations);
}

void BM_FrameWithSettings(benchmark::State& state) {
    StartPlugin();
    HideAnimationWindows();
    PointAtSliderKnob();
    if (!gPanels.settingsShown || !gDriver.active) state.SkipWithError("the settings screen is not shown");
    RunFrames(state);
}
BENCHMARK(BM_FrameWithSettings)->Apply(FramesFromEnvironment);

void BM_FrameWithAnimation(benchmark::State& state) {
    StartPlugin();
    PlayFirstTrack();
    PointAtSliderKnob();
    if (gPlayback == nullptr || gPlayback->paused || !gPanels.settingsShown)
        state.SkipWithError("no track is playing");
    RunFrames(state);
}
BENCHMARK(BM_FrameWithAnimation)->Apply(FramesFromEnvironment);

// The x87 mode of a Direct3D 9 game's main thread (24-bit precision).
constexpr uint16_t kGameFpuControlWord = 0x007F;

uint16_t FpuControlWord() {
    uint16_t word;
    __asm__ volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}

void SetFpuControlWord(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word) : "memory"); }

void BM_FrameAtGameFpuMode(benchmark::State& state) {
    StartPlugin();
    HideAnimationWindows();
    PointAtSliderKnob();
    if (!gPanels.settingsShown || !gDriver.active) state.SkipWithError("the settings screen is not shown");
    const uint16_t before = FpuControlWord();
    SetFpuControlWord(kGameFpuControlWord);
    RunFrames(state);
    const uint16_t after = FpuControlWord();
    SetFpuControlWord(before);
    if (after != kGameFpuControlWord) state.SkipWithError("the frame did not give the caller's x87 mode back");
}
BENCHMARK(BM_FrameAtGameFpuMode);

void BM_FpuModeScope(benchmark::State& state) {
    const uint16_t before = FpuControlWord();
    SetFpuControlWord(kGameFpuControlWord);
    for (auto _ : state) {
        const FpuModeScope ownMode;
        benchmark::ClobberMemory();
    }
    SetFpuControlWord(before);
}
BENCHMARK(BM_FpuModeScope);

// SSE rounding toward zero, as msvcrt's _controlfp(_RC_CHOP, _MCW_RC) leaves it.
constexpr uint32_t kChopMxcsr = 0x7F80;

uint32_t Mxcsr() {
    uint32_t value;
    __asm__ volatile("stmxcsr %0" : "=m"(value) : : "memory");
    return value;
}

void SetMxcsr(uint32_t value) { __asm__ volatile("ldmxcsr %0" : : "m"(value) : "memory"); }

void BM_FpuModeScopeFromOtherSseMode(benchmark::State& state) {
    const uint16_t before = FpuControlWord();
    const uint32_t beforeMxcsr = Mxcsr();
    SetFpuControlWord(kGameFpuControlWord);
    SetMxcsr(kChopMxcsr);
    for (auto _ : state) {
        const FpuModeScope ownMode;
        benchmark::ClobberMemory();
    }
    const uint32_t after = Mxcsr();
    SetMxcsr(beforeMxcsr);
    SetFpuControlWord(before);
    if ((after & ~kMxcsrFlags) != kChopMxcsr) state.SkipWithError("the scope did not give the caller's SSE mode back");
}
BENCHMARK(BM_FpuModeScopeFromOtherSseMode);

// The heap taken by loading, the first frames and building the panels; then
// its growth over 10 000 frames with the animation windows and a track playing.
void BM_HeapOfThePanels(benchmark::State& state) {
    StartPlugin();
    PlayFirstTrack();
    PointAtSliderKnob();
    double growth = 0;
    for (auto _ : state) {
        const double start = HeapInUse();
        const HostTable& host = hostsim::Table();
        hostsim::SetKey(gSettings.Forward, true);
        for (int i = 0; i < kHeapFrames; ++i) {
            *host.HostTimeMs += kFrameMs;
            FrameCallback();
            host.DrawQueue->count = 0;
        }
        hostsim::SetKey(gSettings.Forward, false);
        growth = HeapInUse() - start;
    }
    state.counters["heap_held_bytes"] = gHeapHeld;
    state.counters["growth_bytes_per_10k_frames"] = growth;
}
BENCHMARK(BM_HeapOfThePanels)->Iterations(1);

// ---------------------------------------------------------------------------
// A camera path drawn over the world
// ---------------------------------------------------------------------------

constexpr int kPathNodes = 200;
constexpr double kBenchPi = 3.14159265358979323846;

struct BenchPath {
    std::vector<pxr::PathNode> nodes;
    std::vector<Vector3> curve;
};

// A point of a spiral of five turns, 25 to 35 ahead of a camera at the origin
// looking along +Y, widening from 3 to 10 across; `at` runs from 0 to 1.
Vector3 SpiralAt(double at) {
    const double turn = 2 * kBenchPi * 5 * at, radius = 3 + 7 * at;
    return {static_cast<float>(radius * std::cos(turn)), static_cast<float>(30 + 5 * std::sin(turn / 3)),
            static_cast<float>(0.9 * radius * std::sin(turn))};
}

// 200 nodes along the spiral, each looking a way of its own, and the curve
// through them with `perSegment` points from one node to the next.
BenchPath SpiralPath(int perSegment) {
    BenchPath path;
    for (int i = 0; i < kPathNodes; ++i) {
        const double at = i / (kPathNodes - 1.0), halfYaw = 2 * kBenchPi * 5 * at / 2;
        path.nodes.push_back(pxr::PathNode{SpiralAt(at),
                                           {0, 0, static_cast<float>(std::sin(halfYaw)),
                                            static_cast<float>(std::cos(halfYaw))},
                                           70, 2, 0});
    }
    const int points = perSegment * (kPathNodes - 1) + 1;
    for (int i = 0; perSegment > 0 && i < points; ++i) path.curve.push_back(SpiralAt(i / (points - 1.0)));
    return path;
}

// One drawing of the path. Not inlined, so that callgrind can count it alone
// (bench/callgrind BM_PathWith200Nodes/60).
[[gnu::noinline]] PathDrawn DrawPathOneFrame(const PathDrawing& drawing, const projection::View& view) {
    return DrawPathInView(drawing, view);
}

void BM_PathWith200Nodes(benchmark::State& state) {
    StartPlugin();
    const BenchPath path = SpiralPath(static_cast<int>(state.range(0)));
    PathDrawing drawing;
    drawing.nodes = path.nodes.data();
    drawing.nodeCount = path.nodes.size();
    PathCurve curve;
    curve.Prepare(path.curve.data(), path.curve.size());
    drawing.curve = &curve;
    drawing.selected = 17;
    drawing.font = gPanels.gui.font;
    Matrix camera{};
    camera.SetRow(0, {-1, 0, 0});
    camera.SetRow(1, {0, 1, 0});
    camera.SetRow(2, {0, 0, 1});
    const projection::View view = projection::ViewFromHostCamera(camera, 70, kScreenWidth, kScreenHeight);
    DrawQueueRoot& queue = *hostsim::Table().DrawQueue;
    queue.count = 0;
    int64_t commands = 0;
    PathDrawn drawn;
    const double heapBefore = HeapInUse();
    for (auto _ : state) {
        drawn = DrawPathOneFrame(drawing, view);
        commands += queue.count;
        queue.count = 0;
    }
    if (drawn.markers != kPathNodes) state.SkipWithError("not every node was marked");
    state.counters["numbers"] = drawn.numbers;
    state.counters["commands"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kAvgIterations);
    state.counters["curve_quads"] = drawn.curveQuads;
    state.counters["heap_growth_bytes"] = HeapInUse() - heapBefore;
}
BENCHMARK(BM_PathWith200Nodes)->Arg(0)->Arg(10)->Arg(60);

// A whole frame with the "Camera Path" window shown and 200 nodes on the
// spiral, the path drawn over the world, nothing playing: what a user editing
// a long path costs each frame (compare BM_FrameWithSettings and the peer).
void BM_FrameWithPathWindow(benchmark::State& state) {
    StartPlugin();
    HideAnimationWindows();
    if (gPanels.settingsShown) TapKey(gSettings.GUI);
    const BenchPath spiral = SpiralPath(0);
    pxr::CameraPath path;
    path.name = "spiral";
    path.nodes = spiral.nodes;
    ReplacePath(path);
    if (!gPanels.pathShown) TapKey(gSettings.PathGUI);
    if (!gPanels.pathShown || gPanels.settingsShown) state.SkipWithError("the path window is not shown");
    if (!ResolvedPathNow().ok) state.SkipWithError(ResolvedPathNow().error.c_str());
    // The spiral in view: the camera at the origin looking along +Y.
    SetCameraPosition({0, 0, 0});
    gCamera.angles[0] = gCamera.angles[1] = gCamera.angles[2] = 0;
    const HostTable& host = hostsim::Table();
    // A frame outside the count: the curve is made ready once after an edit.
    *host.HostTimeMs += kFrameMs;
    FrameCallback();
    host.DrawQueue->count = 0;
    int64_t commands = 0;
    const double heapBefore = HeapInUse();
    for (auto _ : state) {
        OneFrame(host);
        commands += host.DrawQueue->count;
        host.DrawQueue->count = 0;
    }
    state.counters["commands"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kAvgIterations);
    state.counters["heap_growth_bytes"] = HeapInUse() - heapBefore;
}
BENCHMARK(BM_FrameWithPathWindow);

// ---------------------------------------------------------------------------
// The peer
// ---------------------------------------------------------------------------

constexpr int kPeerButtons = 19;
constexpr int kPeerSliders = 12;
constexpr int kPeerRows = 10;

// What the peer's panel edits.
struct PeerPanel {
    float values[kPeerSliders] = {};
    bool check = true;
    int selected = 0;
    char buttonCaptions[kPeerButtons][24];
    char sliderCaptions[kPeerSliders][24];
    const char* rows[kPeerRows];
    char rowText[kPeerRows][24];
    ImVec2 sliderCentre{0, 0};
};

// The panel, one frame: the window and its widgets, NewFrame to Render. Not
// inlined, so that callgrind counts it alone, as our frames inside OneFrame.
[[gnu::noinline]] void BuildPeerFrame(PeerPanel& panel) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(40, 20), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(900, 680), ImGuiCond_Always);
    ImGui::Begin("Settings");
    for (int i = 0; i < kPeerButtons; ++i) {
        ImGui::TextUnformatted(panel.buttonCaptions[i]);
        ImGui::SameLine(200);
        ImGui::PushID(i);
        ImGui::Button("I");
        ImGui::PopID();
    }
    for (int i = 0; i < kPeerSliders; ++i) {
        ImGui::SliderFloat(panel.sliderCaptions[i], &panel.values[i], 0, 100, "%.2f");
        if (i == kSliderUnderCursor) {
            const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
            panel.sliderCentre = ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
        }
    }
    ImGui::Checkbox("Attach Rotation", &panel.check);
    ImGui::ListBox("Files", &panel.selected, panel.rows, kPeerRows, kPeerRows);
    ImGui::End();
    ImGui::Render();
}

int PeerDrawCommands() {
    const ImDrawData* data = ImGui::GetDrawData();
    int commands = 0;
    for (int i = 0; i < data->CmdListsCount; ++i) commands += data->CmdLists[i]->CmdBuffer.Size;
    return commands;
}

void BM_PeerPanel(benchmark::State& state) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(kScreenWidth, kScreenHeight);
    io.DeltaTime = kFrameMs / 1000.0f;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);  // the atlas built once, as a backend does

    PeerPanel panel;
    for (int i = 0; i < kPeerButtons; ++i) std::snprintf(panel.buttonCaptions[i], 24, "Binding %d", i);
    for (int i = 0; i < kPeerSliders; ++i) {
        std::snprintf(panel.sliderCaptions[i], 24, "Setting %d", i);
        panel.values[i] = 10.0f * static_cast<float>(i);
    }
    for (int i = 0; i < kPeerRows; ++i) {
        std::snprintf(panel.rowText[i], 24, "track_%d.pxr", i);
        panel.rows[i] = panel.rowText[i];
    }
    // Two frames to lay the window out, then the cursor over the slider.
    BuildPeerFrame(panel);
    BuildPeerFrame(panel);
    io.MousePos = panel.sliderCentre;

    int64_t commands = 0;
    for (auto _ : state) {
        BuildPeerFrame(panel);
        commands += PeerDrawCommands();
    }
    state.counters["commands"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kAvgIterations);
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_PeerPanel)->Apply(FramesFromEnvironment);

}  // namespace

#include "game.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "hostsim/gamehost/gamehost.h"
#include "hostsim/hostsim.h"

namespace sandbox {

namespace {

namespace fs = std::filesystem;

constexpr double kRadToDeg = 180 / 3.14159265358979323846;
// Windows reports the mouse buttons as virtual keys too.
constexpr int kButtonKeys[3] = {1, 2, 4};
// The player strolls, so that the host camera's following shows.
constexpr float kPlayerSpeed = 1.4f, kPlayerTurnRate = 8.0f;

// Every bit the frame drew, in one number, so that two runs can be compared
// exactly: a layout one ulp off shows. A texture counts by the order in which
// the run first drew it (its address is wherever the host's arena lies in
// this process); the reserved bytes and the vertices beyond a command's count
// are whatever the storage held, and left out.
uint32_t DrawHash(const std::vector<DrawCommand>& commands, std::unordered_map<uint32_t, uint32_t>& textures) {
    uint32_t hash = 2166136261u;
    const auto add = [&hash](const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 16777619u;
    };
    for (const DrawCommand& c : commands) {
        add(&c, offsetof(DrawCommand, reserved));
        uint32_t texture = 0;
        if (c.texture.value != 0) texture = textures.emplace(c.texture.value, textures.size() + 1).first->second;
        add(&texture, sizeof texture);
        const size_t vertices = std::min<size_t>(c.vertexCount, kDrawCommandVertices);
        add(c.vertices, vertices * sizeof(DrawVertex));
    }
    return hash;
}

}  // namespace

Game::~Game() {
    if (plugin_ != nullptr) dlclose(plugin_);
    if (gameBuildStarted_) gamehost::StopGameBuild();
}

std::string Game::Failure() const { return gameBuildStarted_ ? gamehost::GameBuildFailure() : ""; }

bool Game::Start(const std::string& gameDirectory, const std::string& pluginPath, int width, int height,
                 std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(gameDirectory, ec)) {
        error = "game directory " + gameDirectory + (fs::exists(gameDirectory, ec) ? " is not a directory" : " does not exist");
        return false;
    }
    // The plug-in keeps its settings and animations in CLEO; without it no
    // setting is ever written, which a user would not guess.
    if (!fs::is_directory(fs::path(gameDirectory) / "CLEO", ec))
        std::fprintf(stderr,
                     "pelorix-sandbox: warning: %s has no CLEO folder: the settings will not be saved and no "
                     "animation is listed\n",
                     gameDirectory.c_str());
    // The plug-in takes the current directory as the game directory when it loads.
    fs::current_path(gameDirectory, ec);
    if (ec) {
        error = "cannot enter the game directory " + gameDirectory + ": " + ec.message();
        return false;
    }
    hostsim::HostConfig config;
    config.screenWidth = width;
    config.screenHeight = height;
    hostsim::NewHost(config);
    hostsim::SetCharacterMotion(0, kPlayerSpeed, kPlayerTurnRate);
    if (!gameBuild_.empty()) {
        gameBuildStarted_ = true;
        if (!gamehost::StartGameBuild(gameBuild_, error, hookControlWord_, hookMxcsr_)) {
            error = "cannot run the game build: " + error;
            return false;
        }
    } else if ((plugin_ = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL)) == nullptr) {
        const char* reason = dlerror();
        error = "cannot load the plug-in: " + std::string(reason ? reason : pluginPath);
        return false;
    }
    // The game then loads its world, which the hook library reports as a host
    // reset; the plug-in's animation windows start working from there.
    hostsim::Reset();
    return true;
}

void Game::SetKey(int virtualKey, bool down) { hostsim::SetKey(virtualKey, down); }

void Game::SetButton(int button, bool down) {
    if (button < 0 || button > 2) return;
    hostsim::SetMouseButton(button, down);
    hostsim::SetKey(kButtonKeys[button], down);
}

void Game::MoveMouse(float dx, float dy) { hostsim::MoveMouse(dx, dy); }
void Game::TurnWheel(bool up) { hostsim::TurnWheel(up); }
void Game::ResetHost() { hostsim::Reset(); }

void Game::SetScreenSize(int width, int height) {
    *hostsim::Table().HostScreenWidth = width;
    *hostsim::Table().HostScreenHeight = height;
}

int Game::ScreenWidth() const { return *hostsim::Table().HostScreenWidth; }
int Game::ScreenHeight() const { return *hostsim::Table().HostScreenHeight; }

FrameRecord Game::Frame(uint32_t ms) {
    const int callsBefore = hostsim::CameraParameterCalls();
    hostsim::Frame(ms);
    const HostTable& host = hostsim::Table();
    FrameRecord r;
    r.frame = ++frame_;
    r.timeMs = *host.HostTimeMs;
    // The plug-in hands the host camera its parameter on every free-camera frame, and only then.
    r.freeCamera = hostsim::CameraParameterCalls() != callsBefore;
    const Matrix& m = *host.HostCameraMatrix;
    for (int i = 0; i < 3; ++i) {
        r.position[i] = m.At(3, i);
        r.direction[i] = m.At(1, i);
    }
    r.fov = hostsim::CameraFieldOfView();
    r.patch[0] = host.HostCameraPatchSite[0];
    r.patch[1] = host.HostCameraPatchSite[1];
    r.commands = static_cast<int>(hostsim::LastFrameCommands().size());
    r.drawHash = DrawHash(hostsim::LastFrameCommands(), textureNumbers_);
    last_ = r;
    return r;
}

void WriteTraceHeader(std::FILE* out) {
    std::fprintf(out, "frame,time_ms,free_camera,x,y,z,dir_x,dir_y,dir_z,fov,patch0,patch1,commands,draw_hash\n");
}

void WriteTraceRow(std::FILE* out, const FrameRecord& r) {
    std::fprintf(out, "%d,%u,%d,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,0x%02X,0x%02X,%d,%08X\n", r.frame, r.timeMs,
                 r.freeCamera ? 1 : 0, r.position[0], r.position[1], r.position[2], r.direction[0], r.direction[1],
                 r.direction[2], r.fov, r.patch[0], r.patch[1], r.commands, r.drawHash);
}

std::string SummaryLine(const FrameRecord& r, const std::string& what, int labelWidth) {
    const double yaw = std::atan2(-double{r.direction[0]}, double{r.direction[1]}) * kRadToDeg;
    const double pitch = std::asin(std::fmax(-1.0, std::fmin(1.0, double{r.direction[2]}))) * kRadToDeg;
    const bool patched = r.patch[0] == kCameraSitePatchBytes[0] && r.patch[1] == kCameraSitePatchBytes[1];
    const char* format = "%8.2f s  %-*s pos (%8.2f %8.2f %7.2f)  yaw %7.1f  pitch %6.1f  fov %5.1f  %s";
    const char* owner = patched ? "free camera" : "host camera";
    const auto print = [&](char* out, size_t size) {
        return std::snprintf(out, size, format, r.timeMs / 1000.0, labelWidth, what.c_str(), r.position[0],
                             r.position[1], r.position[2], yaw, pitch, r.fov, owner);
    };
    // A label of any length: measured first, then written whole.
    std::string line(static_cast<size_t>(std::max(print(nullptr, 0), 0)), '\0');
    print(line.data(), line.size() + 1);
    return line;
}

}  // namespace sandbox

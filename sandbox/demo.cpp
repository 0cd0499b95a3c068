// A scripted session on the simulated host with the real plug-in: the host
// camera follows the player, Alt + C takes it over, the camera flies, zooms,
// saves and restores its place, and Alt + C gives it back. Prints the camera
// the host renders with, and the settings file the plug-in leaves.
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "hostsim/hostsim.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAlt = 18, kC = 67, kZoomReset = 101, kForward = 73, kRight = 76, kUp = 107, kZoomIn = 103, kSave = 96, kRestore = 110;

void PrintPose(const char* what) {
    const HostTable& h = hostsim::Table();
    const Matrix& m = *h.HostCameraMatrix;
    const double yaw = std::atan2(-double{m.At(1, 0)}, double{m.At(1, 1)}) * 180 / 3.14159265358979;
    const double pitch = std::asin(std::fmax(-1.0, std::fmin(1.0, double{m.At(1, 2)}))) * 180 / 3.14159265358979;
    std::printf("%8.2f s  %-34s pos (%8.2f %8.2f %7.2f)  yaw %7.1f  pitch %6.1f  fov %5.1f  %s\n",
                *h.HostTimeMs / 1000.0, what, m.At(3, 0), m.At(3, 1), m.At(3, 2), yaw, pitch, *h.HostCameraFovFrom,
                hostsim::CameraPatched() ? "free camera" : "host camera");
}

void Step(const char* what, uint32_t ms, const std::function<void()>& before = {}) {
    if (before) before();
    hostsim::RunFor(ms, 16);
    PrintPose(what);
}

void Press(int key, bool down) { hostsim::SetKey(key, down); }

void AltC() {
    Press(kAlt, true);
    Press(kC, true);
    hostsim::Frame(16);
    Press(kAlt, false);
    Press(kC, false);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path game = argc > 1 ? fs::path(argv[1]) : fs::current_path() / "out" / "game";
    fs::create_directories(game / "CLEO" / "Pelorix");
    fs::current_path(game);  // the game's directory is current when it loads its plug-ins
    std::printf("game directory: %s\n", game.c_str());

    hostsim::NewHost();
    hostsim::SetCharacterMotion(0, 1.4f, 8.0f);  // the player strolls
    void* plugin = dlopen(PELORIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        std::fprintf(stderr, "demo: cannot load the plug-in: %s\n", dlerror());
        return 1;
    }

    Step("the host camera follows the player", 1000);
    AltC();
    PrintPose("Alt + C: free camera");
    Step("Num 5: field of view back to 70", 16, [] { Press(kZoomReset, true); });
    Press(kZoomReset, false);
    Step("hold Forward for 2 s", 2000, [] { Press(kForward, true); });
    Step("mouse look: turn right", 500, [] { hostsim::MoveMouse(600, 0); });
    Step("Forward + Right for 1.5 s", 1500, [] { Press(kRight, true); });
    Step("climb for 1 s", 1000, [] { Press(kRight, false), Press(kUp, true); });
    Step("let go: coast to a stop", 2500, [] { Press(kUp, false), Press(kForward, false); });
    Step("save the place (Num 0)", 16, [] { Press(kSave, true); });
    Press(kSave, false);
    Step("zoom in for 2 s and fly on", 2000, [] { Press(kZoomIn, true), Press(kForward, true); });
    Step("let go: coast to a stop", 2500, [] { Press(kZoomIn, false), Press(kForward, false); });
    Step("restore the place (Num .)", 16, [] { Press(kRestore, true); });
    Press(kRestore, false);
    Step("back where it was saved", 500);
    AltC();
    Step("Alt + C: the host camera again", 500);

    std::printf("\nsettings file %s:\n", (game / "CLEO" / "Pelorix.cfg").c_str());
    std::ifstream settings(game / "CLEO" / "Pelorix.cfg");
    std::cout << settings.rdbuf() << std::endl;
    dlclose(plugin);
    return 0;
}

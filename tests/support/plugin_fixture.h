// A fresh simulated host and fresh plug-in state for every test, in a game
// directory of its own (the process's current directory while the test runs).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "hostsim/hostsim.h"

// Virtual keys the tests press.
namespace vk {
inline constexpr int Alt = 18, C = 67, I = 73, J = 74, K = 75, L = 76, Space = 32;
inline constexpr int Num0 = 96, Num2 = 98, Num4 = 100, Num5 = 101, Num6 = 102, Num7 = 103, Num8 = 104, Num9 = 105;
inline constexpr int NumStar = 106, NumPlus = 107, NumMinus = 109, NumDot = 110, NumSlash = 111;
}  // namespace vk

// A temporary game directory with a CLEO folder; the current directory while
// it lives.
class GameDirectory {
public:
    GameDirectory();
    ~GameDirectory();
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path SettingsFile() const { return path_ / "CLEO" / "Pelorix.cfg"; }
    std::string ReadSettingsFile() const;
    void WriteSettingsFile(const std::string& text) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Zero-fills every process-wide record of the plug-in, as a fresh load does.
void ResetPluginGlobals();

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual hostsim::HostConfig Config() const;

    // Runs the plug-in's attach, as loading it does.
    void Attach();
    void Frame(uint32_t ms = 16) { hostsim::Frame(ms); }
    void Hold(int key) { hostsim::SetKey(key, true); }
    void Release(int key) { hostsim::SetKey(key, false); }
    // Alt + C for one frame, then both released for one frame.
    void ToggleFreeCamera();
    // Attach, run the first frame, and switch free-camera mode on.
    void StartFreeCamera();

    GameDirectory game_;
};

bool MatricesNear(const Matrix& a, const Matrix& b, float tolerance);

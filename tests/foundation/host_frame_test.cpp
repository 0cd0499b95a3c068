// The simulated host as a process: hooks, clock, mouse records, its camera and
// its characters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "hostsim/hostsim.h"
#include "os/win32.h"

namespace {

int gFrames = 0, gResets = 0;
uint32_t gTimeSeen = 0;
void OnFrame() {
    ++gFrames;
    gTimeSeen = *hostsim::Table().HostTimeMs;
}
void OnReset() { ++gResets; }

class HostFrame : public ::testing::Test {
protected:
    void SetUp() override {
        hostsim::NewHost();
        gFrames = gResets = 0;
    }
};

TEST_F(HostFrame, HooksRunOncePerFrameAndOnReset) {
    AddHook(1, OnFrame);
    AddHook(2, OnReset);
    AddHook(7, OnReset);  // unknown ids are ignored
    hostsim::Frame(16);
    hostsim::Frame(20);
    EXPECT_EQ(gFrames, 2);
    EXPECT_EQ(gTimeSeen, 36u);  // the clock has advanced before hook 1 runs
    hostsim::Reset();
    EXPECT_EQ(gResets, 1);
    hostsim::NewHost();
    hostsim::Frame(16);
    EXPECT_EQ(gFrames, 2);  // a fresh host has no hooks
}

TEST_F(HostFrame, MouseRecordTurnsOverEachFrame) {
    const HostTable& h = hostsim::Table();
    hostsim::MoveMouse(3, -2);
    hostsim::SetMouseButton(0, true);
    hostsim::TurnWheel(true);
    hostsim::Frame(16);
    EXPECT_EQ(h.MouseState->x, 3);
    EXPECT_EQ(h.MouseState->y, -2);
    EXPECT_EQ(h.MouseState->lmb, 1);
    EXPECT_EQ(h.MouseState->wheelUp, 1);
    hostsim::Frame(16);
    EXPECT_EQ(h.PrevMouseState->x, 3);
    EXPECT_EQ(h.MouseState->x, 0);
    EXPECT_EQ(h.MouseState->lmb, 1);      // still held
    EXPECT_EQ(h.MouseState->wheelUp, 0);  // one notch, one frame
}

TEST_F(HostFrame, InitialMemory) {
    const HostTable& h = hostsim::Table();
    EXPECT_EQ(h.HostCameraPatchSite[0], 0x89);
    EXPECT_EQ(h.HostCameraPatchSite[1], 0x8E);
    EXPECT_EQ(*h.HostImageStreamTypeByte, 2);
    EXPECT_EQ(*h.HostScreenWidth, 1280);
    // The standard font's widths are the host's own file; without its files
    // the host keeps a built-in table and has no "fonts" dictionary.
    std::ifstream widths(std::filesystem::path(PX_HOST_ASSET_DIR) / "DATA" / "FONTS" / "font_widths.bin", std::ios::binary);
    char file[210] = {};
    ASSERT_TRUE(widths.read(file, sizeof file));
    EXPECT_EQ(std::memcmp(h.HostFontWidths, file, sizeof file), 0);
    EXPECT_GT(h.HostFontWidths['W' - 32], h.HostFontWidths['i' - 32]);
    EXPECT_NE(h.HostTxdFindSlot("fonts"), -1);
    hostsim::HostConfig bare;
    bare.hostAssetDirectory = "";
    hostsim::NewHost(bare);
    EXPECT_EQ(h.HostFontWidths['A' - 32], 14);
    EXPECT_EQ(h.HostTxdFindSlot("fonts"), -1);
    hostsim::NewHost();
    auto* pool = h.HostCharacterPool->As<CharacterPool>();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->slotCount, hostsim::kCharacterSlots);
    EXPECT_EQ(h.HostPlayerCharacter->As<CharacterRecord>(), hostsim::Character(0));
    EXPECT_TRUE(h.HostIsCharacterValid(hostsim::Character(1)));
    EXPECT_FALSE(h.HostIsCharacterValid(hostsim::Character(hostsim::kCharacterSlots - 1)));
}

// The patch site is a real switch: with the jump in place the host leaves its
// camera alone.
TEST_F(HostFrame, PatchedHostStopsMovingItsCamera) {
    const HostTable& h = hostsim::Table();
    hostsim::SetCharacterMotion(0, 3.0f, 20.0f);  // the player walks
    hostsim::Frame(100);
    const Matrix before = *h.HostCameraMatrix;
    hostsim::Frame(100);
    EXPECT_NE(h.HostCameraMatrix->At(3, 0), before.At(3, 0));  // following the player

    uint32_t old = 0;
    ASSERT_TRUE(os::VirtualProtect(h.HostCameraPatchSite, 2, os::kPageExecuteReadWrite, &old));
    h.HostCameraPatchSite[0] = 0xEB;
    h.HostCameraPatchSite[1] = 0x6D;
    os::VirtualProtect(h.HostCameraPatchSite, 2, old, &old);
    EXPECT_TRUE(hostsim::CameraPatched());
    const Matrix held = *h.HostCameraMatrix;
    hostsim::Frame(100);
    hostsim::Frame(100);
    EXPECT_EQ(std::memcmp(&held, h.HostCameraMatrix, sizeof held), 0);
}

TEST_F(HostFrame, CharactersWalkAndJiggleSwaysWithIntensity) {
    const HostTable& h = hostsim::Table();
    hostsim::PlaceCharacter(2, {0, 0, 0}, 0);
    hostsim::SetCharacterMotion(2, 2.0f, 0.0f);
    hostsim::RunFor(1000, 10);
    EXPECT_NEAR(hostsim::CharacterMatrix(2)->At(3, 1), 2.0f, 1e-3);  // yaw 0 walks along +Y

    h.HostJiggleUpdate(h.HostJiggleObject, 0.0f);
    const Matrix identity = hostsim::RotationMatrix(0, 0, 0);
    EXPECT_EQ(std::memcmp(h.HostJiggleMatrix, &identity, 48), 0);
    h.HostJiggleUpdate(h.HostJiggleObject, 5.0f);
    const float small = std::fabs(h.HostJiggleMatrix->At(1, 0)) + std::fabs(h.HostJiggleMatrix->At(1, 2));
    h.HostJiggleUpdate(h.HostJiggleObject, 10.0f);
    const float large = std::fabs(h.HostJiggleMatrix->At(1, 0)) + std::fabs(h.HostJiggleMatrix->At(1, 2));
    EXPECT_GT(small, 0.0f);
    EXPECT_NEAR(large, 2 * small, 1e-3 * large + 1e-6);
}

}  // namespace

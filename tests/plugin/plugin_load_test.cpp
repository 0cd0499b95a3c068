// The plug-in library loaded by path into the simulated host, as the game
// loads it; the test sees only what the host sees.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hostsim/hostsim.h"

namespace {

namespace fs = std::filesystem;

class LoadedPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pelorix-load-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        game_ = pattern;
        fs::create_directories(game_ / "CLEO");
        previous_ = fs::current_path();
        fs::current_path(game_);  // the game's directory is current when it loads plug-ins
        hostsim::NewHost();
        library_ = dlopen(PELORIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    void TearDown() override {
        if (library_ != nullptr) dlclose(library_);
        hostsim::NewHost();
        fs::current_path(previous_);
        fs::remove_all(game_);
    }
    void AltC() {
        hostsim::SetKey(18, true);
        hostsim::SetKey(67, true);
        hostsim::Frame(16);
        hostsim::SetKey(18, false);
        hostsim::SetKey(67, false);
        hostsim::Frame(16);
    }

    fs::path game_, previous_;
    void* library_ = nullptr;
};

TEST_F(LoadedPlugin, AltCTakesTheCameraAndGivesItBack) {
    const HostTable& h = hostsim::Table();
    hostsim::SetCharacterMotion(0, 2.0f, 15.0f);  // the player walks, the host camera follows
    hostsim::RunFor(200);
    EXPECT_EQ(h.HostCameraPatchSite[0], 0x89);
    const Matrix hostPose = *h.HostCameraMatrix;

    hostsim::SetWorldMoves(false);  // the host's pose stays put for the switching frame
    hostsim::SetKey(18, true);
    hostsim::SetKey(67, true);
    hostsim::Frame(16);
    EXPECT_EQ(h.HostCameraPatchSite[0], 0xEB);
    EXPECT_EQ(h.HostCameraPatchSite[1], 0x6D);
    // The free camera starts from the host's pose of the frame before.
    EXPECT_NEAR(h.HostCameraMatrix->At(3, 0), hostPose.At(3, 0), 1e-4);
    EXPECT_NEAR(h.HostCameraMatrix->At(3, 1), hostPose.At(3, 1), 1e-4);
    EXPECT_NEAR(h.HostCameraMatrix->At(1, 0), hostPose.At(1, 0), 1e-3);
    EXPECT_NEAR(h.HostCameraMatrix->At(1, 1), hostPose.At(1, 1), 1e-3);
    hostsim::SetKey(18, false);
    hostsim::SetKey(67, false);
    hostsim::SetWorldMoves(true);

    // The player walks on; the camera stays where the free camera holds it.
    const Matrix held = *h.HostCameraMatrix;
    hostsim::RunFor(1000);
    EXPECT_NEAR(h.HostCameraMatrix->At(3, 0), held.At(3, 0), 1e-4);
    EXPECT_NEAR(h.HostCameraMatrix->At(3, 1), held.At(3, 1), 1e-4);

    *h.HostCameraFovFrom = 40.0f;
    AltC();
    EXPECT_EQ(*h.HostCameraFovFrom, 70.0f);
    EXPECT_EQ(*h.HostCameraFovTo, 70.0f);
    EXPECT_EQ(h.HostCameraPatchSite[0], 0x89);
    EXPECT_EQ(h.HostCameraPatchSite[1], 0x8E);
    std::ifstream settings(game_ / "CLEO" / "Pelorix.cfg");
    std::stringstream text;
    text << settings.rdbuf();
    EXPECT_NE(text.str().find("[Keys]"), std::string::npos);

    // Released: the host follows its player again.
    const Matrix released = *h.HostCameraMatrix;
    hostsim::RunFor(500);
    EXPECT_NE(h.HostCameraMatrix->At(3, 0), released.At(3, 0));
}

}  // namespace

// The saved camera position in the settings file.
#include <string>

#include "camera/camera_state.h"
#include "os/win32.h"
#include "plugin_fixture.h"
#include "settings/settings.h"

namespace {

// Runs a free camera for single simulated frames and checks what travels between gCamera and the
// SavedPosition section of the settings file. Holding Num0 writes the live place and view there,
// and holding NumDot reads them back. SetUp starts the free camera before it plants known values.
// Saved reads a key straight from the file, so the written text is checked apart from the restore
// code, and an absent key comes back as an empty string.
class SavedPositionTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        StartFreeCamera();
        gCamera.angles[0] = 12.5f;
        gCamera.angles[1] = 7;
        gCamera.angles[2] = 200.25f;
        SetCameraPosition({1234.5678f, -20, 3});
    }
    std::string Saved(const char* key) {
        char value[64];
        os::GetPrivateProfileStringA("SavedPosition", key, "", value, sizeof value, game_.SettingsFile().c_str());
        return value;
    }
};

TEST_F(SavedPositionTest, SaveWritesFiveKeysWithSixSignificantDigits) {
    Hold(vk::Num0);
    Frame(20);
    EXPECT_EQ(Saved("pX"), "1234.57");
    EXPECT_EQ(Saved("pY"), "-20");
    EXPECT_EQ(Saved("pZ"), "3");
    EXPECT_EQ(Saved("rY"), "12.5");
    EXPECT_EQ(Saved("rZ"), "200.25");
    // Held: written again on every frame.
    gCamera.position[2] = 8;
    Frame(20);
    EXPECT_EQ(Saved("pZ"), "8");
}

TEST_F(SavedPositionTest, RestoreBringsBackPlaceAndViewButKeepsRollAndSpeeds) {
    Hold(vk::Num0);
    Frame(20);
    // A held Num0 writes on every frame, so it is let go before the live values change; the file
    // then still holds the first save.
    Release(vk::Num0);
    SetCameraPosition({0, 0, 0});
    gCamera.angles[0] = 0;
    gCamera.angles[1] = 33;
    gCamera.angles[2] = 0;
    gCamera.forwardSpeed = 4;
    gCamera.yawRate = 6;
    Hold(vk::NumDot);
    Frame(20);
    EXPECT_EQ(gCamera.position[0], 1234.57f);  // rounded to six digits
    EXPECT_EQ(gCamera.angles[0], 12.5f);
    EXPECT_EQ(gCamera.angles[2], 200.25f);
    EXPECT_EQ(gCamera.angles[1], 33.0f);
    EXPECT_GT(gCamera.forwardSpeed, 3.0f);  // still coasting
    EXPECT_EQ(gCamera.yawRate, 6.0f);
}

// Ten, twenty, thirty and 200.25 survive six digits unchanged, so exact comparison works here,
// whereas 1234.5678 would return as 1234.57.
TEST_F(SavedPositionTest, SaveAndRestoreInOneFrameKeepTheCamera) {
    SetCameraPosition({10, 20, 30});
    Hold(vk::Num0);
    Hold(vk::NumDot);
    Frame(20);
    EXPECT_EQ(gCamera.position[0], 10.0f);
    EXPECT_EQ(gCamera.position[1], 20.0f);
    EXPECT_EQ(gCamera.angles[2], 200.25f);
}

TEST_F(SavedPositionTest, RestoreWithoutASectionChangesNothing) {
    Hold(vk::NumDot);
    Frame(20);
    EXPECT_EQ(gCamera.position[0], 1234.5678f);
    EXPECT_EQ(gCamera.angles[2], 200.25f);
    // Only pY exists now, so x must keep its unrounded live value: a missing key leaves its own
    // field alone.
    os::WritePrivateProfileStringA("SavedPosition", "pY", "junk", game_.SettingsFile().c_str());
    Frame(20);
    EXPECT_EQ(gCamera.position[1], 0.0f);  // not a number reads as 0
    EXPECT_EQ(gCamera.position[0], 1234.5678f);
    // Nor does an infinity or a NaN reach the camera.
    SetCameraPosition({1, 2, 3});
    // 1e999 is beyond float range and would parse as infinity; the nonzero start of 1, 2, 3 makes
    // the expected zeros visible.
    os::WritePrivateProfileStringA("SavedPosition", "pX", "nan", game_.SettingsFile().c_str());
    os::WritePrivateProfileStringA("SavedPosition", "pZ", "1e999", game_.SettingsFile().c_str());
    Frame(20);
    EXPECT_EQ(gCamera.position[0], 0.0f);
    EXPECT_EQ(gCamera.position[2], 0.0f);
}

}  // namespace

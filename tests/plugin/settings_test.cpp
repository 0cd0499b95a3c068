// The settings record and its file.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/driver.h"
#include "plugin_fixture.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> NonBlankLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

class SettingsTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        Attach();  // takes the game directory
    }
};

TEST_F(SettingsTest, FirstStartWritesEveryDefaultInTableOrder) {
    LoadSettings();
    const std::vector<std::string> expected = {
        "[Speed]", "Move=10", "Acceleration=5", "Rotation=60", "UpDown=5", "UpDown_Acceleration=2.5",
        "Mouse_Sens=0.05", "Mouse_Acceleration=45", "Mouse_Speed=90", "Zoom=70",
        "[Options]", "JiggleIntensity=0", "Shake=0", "AttachRotation=1", "AttachPosition=1", "UseMouse=1",
        "LevelPlayback=0",
        "[Keys]", "Forward=73", "Backward=75", "Left=74", "Right=76", "Up=107", "Down=109", "GUI=111",
        "AnimGUI=106", "MouseX+=102", "MouseX-=100", "MouseY+=104", "MouseY-=98", "Zoom+=105",
        "ZoomReset=101", "Zoom-=103", "Play=32", "PathGUI=97", "PathNode=99", "PathRecord=45",
    };
    EXPECT_EQ(NonBlankLines(game_.ReadSettingsFile()), expected);

    EXPECT_TRUE(gSettings.UseMouse && gSettings.AttachRotation && gSettings.AttachPosition);
    EXPECT_EQ(gSettings.Move, 10.0f);
    EXPECT_EQ(gSettings.Mouse_Sens, 0.05f);
    EXPECT_EQ(gSettings.UpDown_Acceleration, 2.5f);
    EXPECT_EQ(gSettings.Zoom, 70.0f);
    EXPECT_EQ(gSettings.Forward, 73);
    EXPECT_EQ(gSettings.MouseXPlus, 102);
    EXPECT_EQ(gSettings.ZoomMinus, 103);
    EXPECT_EQ(gSettings.Play, 32);
}

TEST_F(SettingsTest, MissingFloatsKeepTheirValueMissingSwitchesAndKeysReadZero) {
    LoadSettings();  // defaults in the record
    game_.WriteSettingsFile("[Speed]\r\nMove=3\r\n");
    LoadSettings();
    EXPECT_EQ(gSettings.Move, 3.0f);
    EXPECT_EQ(gSettings.Acceleration, 5.0f);
    EXPECT_EQ(gSettings.Zoom, 70.0f);
    EXPECT_FALSE(gSettings.UseMouse || gSettings.AttachRotation || gSettings.AttachPosition);
    EXPECT_EQ(gSettings.Forward, 0);
    EXPECT_EQ(gSettings.Play, 0);
}

// A file from before the path editor has none of its lines: they come in as
// their defaults, and the user's own lines stay as they were.
TEST_F(SettingsTest, LinesAddedLaterReadTheirDefaultsWhenMissing) {
    const std::string older = "[Options]\r\nUseMouse=0\r\n[Keys]\r\nForward=87\r\n";
    game_.WriteSettingsFile(older);
    LoadSettings();
    EXPECT_EQ(gSettings.PathGUI, 97);
    EXPECT_EQ(gSettings.PathNode, 99);
    EXPECT_EQ(gSettings.PathRecord, 45);
    EXPECT_FALSE(gSettings.LevelPlayback);
    EXPECT_EQ(gSettings.Forward, 87);
    EXPECT_FALSE(gSettings.UseMouse);

    game_.WriteSettingsFile("[Options]\r\nLevelPlayback=1\r\n[Keys]\r\nPathGUI=0\r\nPathRecord=120\r\n");
    LoadSettings();
    EXPECT_TRUE(gSettings.LevelPlayback);
    EXPECT_EQ(gSettings.PathGUI, 0);  // unbound on purpose stays unbound
    EXPECT_EQ(gSettings.PathRecord, 120);
    EXPECT_EQ(gSettings.PathNode, 99);
}

TEST_F(SettingsTest, ValuesAreReadAsTheyStand) {
    game_.WriteSettingsFile(
        "[Speed]\nZoom=2.5e1\nMove=1234567890123456789012\nRotation=fast\n"
        "[Options]\nUseMouse=2\nAttachRotation=abc\n"
        "[Keys]\nForward=70000\nPlay=-1\n");
    gSettings.toggleKey = 5;
    gSettings.toggleLatch = true;
    LoadSettings();
    EXPECT_EQ(gSettings.Zoom, 25.0f);
    EXPECT_EQ(gSettings.Move, 1234567890123456789.0f);  // cut to 19 characters
    EXPECT_EQ(gSettings.Rotation, 0.0f);
    EXPECT_TRUE(gSettings.UseMouse);
    EXPECT_FALSE(gSettings.AttachRotation);
    EXPECT_EQ(gSettings.Forward, 4464);  // the low 16 bits of 70000
    EXPECT_EQ(gSettings.Play, 0xFFFF);
    EXPECT_EQ(gSettings.toggleKey, 67);
    EXPECT_FALSE(gSettings.toggleLatch);
}

// What is not a decimal number, or not finite as a float, reads as 0 in every
// build, as the game's runtime reads what it cannot read: an infinity or a
// NaN in the record would poison the camera's matrix.
TEST_F(SettingsTest, FloatsThatAreNotFiniteDecimalsReadZero) {
    game_.WriteSettingsFile(
        "[Speed]\nMove=inf\nAcceleration=nan\nRotation=1e999\nUpDown=0x10\nUpDown_Acceleration=-INF\n"
        "Mouse_Sens=1e39\nMouse_Acceleration= 12\nMouse_Speed=-1e-400\nZoom=0.5\n"
        "[Options]\nJiggleIntensity=infinity\nShake=NaN\n");
    LoadSettings();
    for (const float value : {gSettings.Move, gSettings.Acceleration, gSettings.Rotation, gSettings.UpDown,
                              gSettings.UpDown_Acceleration, gSettings.Mouse_Sens, gSettings.JiggleIntensity,
                              gSettings.Shake})
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(gSettings.Mouse_Acceleration, 12.0f);
    EXPECT_EQ(gSettings.Mouse_Speed, 0.0f);
    EXPECT_EQ(gSettings.Zoom, 0.5f);
}

// A settings file saved by a text editor as "Unicode" with CR-only line ends
// is read as the game reads it, and written back the same way.
TEST_F(SettingsTest, Utf16FileWithCrLineEndsIsReadAndKeptInItsForm) {
    const auto utf16 = [](const std::string& text) {
        std::string bytes = "\xFF\xFE";
        for (const char c : text) bytes += {c, '\0'};
        return bytes;
    };
    game_.WriteSettingsFile(utf16("[Speed]\rMove=3.5\r[Options]\rUseMouse=1\r[Keys]\rForward=87\r"));
    LoadSettings();
    EXPECT_EQ(gSettings.Move, 3.5f);
    EXPECT_TRUE(gSettings.UseMouse);
    EXPECT_EQ(gSettings.Forward, 87);
    gSettings.Move = 4;
    SaveSettings();
    const std::string text = game_.ReadSettingsFile();
    EXPECT_EQ(text.rfind(utf16("[Speed]\rMove=4\rAcceleration=0\r"), 0), 0u);
    EXPECT_NE(text.find(utf16("Forward=87\r").substr(2)), std::string::npos);  // without the mark
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST_F(SettingsTest, SaveKeepsHandEditsAndFormatsWithPercentG) {
    game_.WriteSettingsFile("; my camera\r\n[Speed]\r\nMove = 12\r\n[Mine]\r\nx=1\r\n");
    ResetSettings();
    SaveSettings();
    const std::string text = game_.ReadSettingsFile();
    EXPECT_EQ(text.rfind("; my camera\r\n", 0), 0u);
    EXPECT_NE(text.find("[Mine]\r\nx=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("Move=10\r\n"), std::string::npos);
    EXPECT_NE(text.find("Mouse_Sens=0.05\r\n"), std::string::npos);
    EXPECT_NE(text.find("UpDown_Acceleration=2.5\r\n"), std::string::npos);
    EXPECT_NE(text.find("Forward=73\r\n"), std::string::npos);
}

TEST_F(SettingsTest, WithoutTheFolderNothingIsWrittenAndKeysReadZero) {
    fs::remove_all(game_.Path() / "CLEO");
    LoadSettings();
    EXPECT_FALSE(fs::exists(game_.SettingsFile()));
    EXPECT_EQ(gSettings.Move, 10.0f);  // the defaults put in before the failed write
    EXPECT_EQ(gSettings.Forward, 0);
    EXPECT_FALSE(gSettings.UseMouse);
}

// A game directory too long for its buffer is never cut: no file under a
// half path is touched, and the defaults stand.
TEST_F(SettingsTest, GameDirectoryTooLongForItsBufferIsNotUsed) {
    fs::path deep = game_.Path();
    while (deep.string().size() < 600) deep /= std::string(60, 'd');
    fs::create_directories(deep / "CLEO");
    fs::current_path(deep);
    ResetPluginGlobals();
    Attach();
    EXPECT_STREQ(gGameDirectory, "");
    Frame();
    EXPECT_EQ(gSettings.Forward, 73);
    EXPECT_EQ(gSettings.Move, 10.0f);
    EXPECT_TRUE(gSettings.UseMouse);
    EXPECT_FALSE(fs::exists(deep / "CLEO" / "Pelorix.cfg"));
    fs::current_path(game_.Path());
}

}  // namespace

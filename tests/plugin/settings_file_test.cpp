// The settings file is never lost: a save that the disk cuts off anywhere
// leaves every key with its old value or its new one and the user's own lines
// in place; a read-only file or a folder in its place is left alone; and a
// save into a hand-edited file changes nothing but the values it owns.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "os/port.h"
#include "os/win32.h"
#include "plugin_fixture.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;

// Odd spacing, a byte order mark, a lowercase section name, comments, a
// section and a key of the user's own, one LF line among CRLF ones, a saved
// position, and a last line without its ending.
const std::string kHandEdited =
    "\xEF\xBB\xBF; Pelorix, tuned by hand\r\n"
    "\r\n"
    "[speed]\r\n"
    "\t Move   =   3   \r\n"
    "Zoom=55\r\n"
    "; the next one is mine\r\n"
    "Rotation   = 90\r\n"
    "\r\n"
    "[My Tools]\r\n"
    "colour = blue\n"
    "[SavedPosition]\r\n"
    "pX=1.5\r\n"
    "[Keys]\r\n"
    "Forward=0x49\r\n"
    "Unknown = keep\r\n"
    "; end of keys";

// kHandEdited after saving the defaults, worked out line by line: owned lines
// get "Key=value", missing keys follow the last key of their section, and the
// missing section "Options" comes last after a blank line.
const std::string kSavedDefaults =
    "\xEF\xBB\xBF; Pelorix, tuned by hand\r\n"
    "\r\n"
    "[speed]\r\n"
    "Move=10\r\n"
    "Zoom=70\r\n"
    "; the next one is mine\r\n"
    "Rotation=60\r\n"
    "Acceleration=5\r\n"
    "UpDown=5\r\n"
    "UpDown_Acceleration=2.5\r\n"
    "Mouse_Sens=0.05\r\n"
    "Mouse_Acceleration=45\r\n"
    "Mouse_Speed=90\r\n"
    "\r\n"
    "[My Tools]\r\n"
    "colour = blue\n"
    "[SavedPosition]\r\n"
    "pX=1.5\r\n"
    "[Keys]\r\n"
    "Forward=73\r\n"
    "Unknown = keep\r\n"
    "Backward=75\r\nLeft=74\r\nRight=76\r\nUp=107\r\nDown=109\r\nGUI=111\r\nAnimGUI=106\r\n"
    "MouseX+=102\r\nMouseX-=100\r\nMouseY+=104\r\nMouseY-=98\r\nZoom+=105\r\nZoomReset=101\r\nZoom-=103\r\n"
    "Play=32\r\n"
    "PathGUI=97\r\nPathNode=99\r\nPathRecord=45\r\n"
    "; end of keys\r\n"
    "\r\n"
    "[Options]\r\n"
    "JiggleIntensity=0\r\nShake=0\r\nAttachRotation=1\r\nAttachPosition=1\r\nUseMouse=1\r\nLevelPlayback=0\r\n";

constexpr char kAbsent[] = "<absent>";

// Every key in the order SaveSettings writes it: its text in kHandEdited
// (kAbsent when missing) and after saving the defaults.
struct SavedKey {
    const char* section;
    const char* key;
    const char* before;
    const char* after;
};
const std::vector<SavedKey> kSavedKeys = {
    {"Speed", "Move", "3", "10"},          {"Speed", "Acceleration", kAbsent, "5"},
    {"Speed", "Rotation", "90", "60"},     {"Speed", "UpDown", kAbsent, "5"},
    {"Speed", "UpDown_Acceleration", kAbsent, "2.5"}, {"Speed", "Mouse_Sens", kAbsent, "0.05"},
    {"Speed", "Mouse_Acceleration", kAbsent, "45"},   {"Speed", "Mouse_Speed", kAbsent, "90"},
    {"Speed", "Zoom", "55", "70"},         {"Options", "JiggleIntensity", kAbsent, "0"},
    {"Options", "Shake", kAbsent, "0"},    {"Options", "AttachRotation", kAbsent, "1"},
    {"Options", "AttachPosition", kAbsent, "1"}, {"Options", "UseMouse", kAbsent, "1"},
    {"Keys", "Forward", "0x49", "73"},     {"Keys", "Backward", kAbsent, "75"},
    {"Keys", "Left", kAbsent, "74"},       {"Keys", "Right", kAbsent, "76"},
    {"Keys", "Up", kAbsent, "107"},        {"Keys", "Down", kAbsent, "109"},
    {"Keys", "GUI", kAbsent, "111"},       {"Keys", "AnimGUI", kAbsent, "106"},
    {"Keys", "MouseX+", kAbsent, "102"},   {"Keys", "MouseX-", kAbsent, "100"},
    {"Keys", "MouseY+", kAbsent, "104"},   {"Keys", "MouseY-", kAbsent, "98"},
    {"Keys", "Zoom+", kAbsent, "105"},     {"Keys", "ZoomReset", kAbsent, "101"},
    {"Keys", "Zoom-", kAbsent, "103"},     {"Keys", "Play", kAbsent, "32"},
};

// The user's lines that no save may change.
const std::vector<std::string> kUserLines = {
    "; Pelorix, tuned by hand", "[speed]", "; the next one is mine", "[My Tools]", "colour = blue",
    "[SavedPosition]", "pX=1.5", "[Keys]", "Unknown = keep", "; end of keys",
};

class SettingsFileTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        Attach();
    }
    void TearDown() override {
        os::port::FailProfileWriteCalls(-1, 0);
        PluginTest::TearDown();
    }

    std::string Value(const SavedKey& k) const {
        char value[64];
        os::GetPrivateProfileStringA(k.section, k.key, kAbsent, value, sizeof value,
                                     game_.SettingsFile().c_str());
        return value;
    }

    std::set<std::string> CleoEntries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(game_.Path() / "CLEO"))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Saves the defaults over kHandEdited while the disk fails from the
    // given call on; true when the save got through whole.
    bool SaveDefaultsFailingFrom(int call) {
        game_.WriteSettingsFile(kHandEdited);
        ResetSettings();
        os::port::FailProfileWriteCalls(call, ENOSPC);
        SaveSettings();
        const bool failed = os::port::ProfileWriteCallFailed();
        os::port::FailProfileWriteCalls(-1, 0);
        return !failed;
    }
};

TEST_F(SettingsFileTest, SaveIntoAHandEditedFileChangesOnlyTheValuesItOwns) {
    game_.WriteSettingsFile(kHandEdited);
    ResetSettings();
    SaveSettings();
    EXPECT_EQ(game_.ReadSettingsFile(), kSavedDefaults);
}

TEST_F(SettingsFileTest, SaveCutOffAnywhereLeavesEachKeyOldOrNewAndTheUserLines) {
    bool completed = false;
    // Every call of the first key's write, then a stride that lands on every
    // kind of call across the later writes.
    for (int call = 0; !completed; call += call < 6 ? 1 : 29) {
        SCOPED_TRACE(testing::Message() << "disk full from call " << call);
        ASSERT_LT(call, 400) << "the save never got through";
        completed = SaveDefaultsFailingFrom(call);
        const std::string text = game_.ReadSettingsFile();
        if (completed) {
            EXPECT_EQ(text, kSavedDefaults);
        }

        // The disk failed for good: the first keys have their new value, the
        // rest their old one (or none, as before).
        size_t written = 0;
        while (written < kSavedKeys.size() && Value(kSavedKeys[written]) == kSavedKeys[written].after) ++written;
        for (size_t i = written; i < kSavedKeys.size(); ++i)
            EXPECT_EQ(Value(kSavedKeys[i]), kSavedKeys[i].before) << kSavedKeys[i].key;
        EXPECT_EQ(written == kSavedKeys.size(), completed);

        size_t from = 0;
        for (const std::string& line : kUserLines) {
            const size_t at = text.find(line, from);
            EXPECT_NE(at, std::string::npos) << line;
            if (at != std::string::npos) from = at + line.size();
        }
        EXPECT_EQ(CleoEntries(), (std::set<std::string>{"Pelorix", "Pelorix.cfg"}));
    }
}

TEST_F(SettingsFileTest, ReadOnlyFileIsLeftAsItIsAndStillRead) {
    game_.WriteSettingsFile(kHandEdited);
    ASSERT_EQ(chmod(game_.SettingsFile().c_str(), 0444), 0);
    ResetSettings();
    SaveSettings();
    EXPECT_EQ(game_.ReadSettingsFile(), kHandEdited);
    EXPECT_EQ(CleoEntries(), (std::set<std::string>{"Pelorix", "Pelorix.cfg"}));
    LoadSettings();
    EXPECT_EQ(gSettings.Move, 3.0f);
    EXPECT_EQ(gSettings.Forward, 73);
}

TEST_F(SettingsFileTest, FolderInThePlaceOfTheFileIsLeftAlone) {
    fs::create_directory(game_.SettingsFile());
    std::ofstream(game_.SettingsFile() / "inside.txt") << "mine";
    ResetSettings();
    SaveSettings();
    LoadSettings();
    EXPECT_TRUE(fs::is_directory(game_.SettingsFile()));
    EXPECT_EQ(fs::file_size(game_.SettingsFile() / "inside.txt"), 4u);
    EXPECT_EQ(CleoEntries(), (std::set<std::string>{"Pelorix", "Pelorix.cfg"}));
}

}  // namespace

// The player's readme (assets/Pelorix-readme.txt) against the code: its key
// table lists every default key of the settings file by the name the
// settings window shows for it, on the line of its action and with the
// condition it works under; its table of the settings window names every
// control with the line of the settings file it changes; and its JSON
// example builds.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "camera/camera_state.h"
#include "camera/saved_position.h"
#include "panels/panels.h"
#include "plugin_fixture.h"
#include "pxr_json.h"
#include "settings/keys.h"
#include "settings/settings.h"

namespace {

std::vector<std::string> ReadmeLines() {
    std::ifstream in(PX_README);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// An entry of the key table: "    I / K             fly forward / backward",
// continued on lines indented further.
struct KeyEntry {
    std::vector<std::string> keys;  // "I", "K"
    std::string text;               // what the keys do, continuation lines joined
};

std::vector<std::string> SplitKeys(const std::string& column) {
    std::vector<std::string> keys;
    size_t start = 0;
    for (;;) {
        const size_t slash = column.find(" / ", start);
        keys.push_back(column.substr(start, slash - start));
        if (slash == std::string::npos) return keys;
        start = slash + 3;
    }
}

// The key table of the section "Keys", from its heading to the next heading.
std::vector<KeyEntry> KeyTable(const std::vector<std::string>& lines) {
    std::vector<KeyEntry> entries;
    size_t i = 0;
    while (i + 1 < lines.size() && !(lines[i] == "Keys" && lines[i + 1] == "----")) ++i;
    for (i += 2; i + 1 < lines.size() && !lines[i + 1].starts_with("---"); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("      ") && !entries.empty()) {
            entries.back().text += " " + line.substr(line.find_first_not_of(' '));
        } else if (line.starts_with("    ") && line.size() > 4 && line[4] != ' ') {
            const size_t gap = line.find("  ", 4);
            if (gap == std::string::npos) continue;
            entries.push_back({SplitKeys(line.substr(4, gap - 4)), line.substr(line.find_first_not_of(' ', gap))});
        }
    }
    return entries;
}

// The entry listing `name`, or null.
const KeyEntry* EntryFor(const std::vector<KeyEntry>& table, const std::string& name) {
    for (const KeyEntry& entry : table) {
        for (const std::string& key : entry.keys) {
            if (key == name) return &entry;
        }
    }
    return nullptr;
}

// What the line of each binding must say: its action, and for the look keys
// the switch they depend on.
const std::map<std::string, std::vector<std::string>> kActionWords = {
    {"Forward", {"forward"}},
    {"Backward", {"backward"}},
    {"Left", {"left"}},
    {"Right", {"right"}},
    {"Up", {"up"}},
    {"Down", {"down"}},
    {"GUI", {"settings window"}},
    {"AnimGUI", {"animation windows"}},
    {"MouseX+", {"look", "right", "only while \"Use Mouse\" is Off"}},
    {"MouseX-", {"look", "left", "only while \"Use Mouse\" is Off"}},
    {"MouseY+", {"look", "up", "only while \"Use Mouse\" is Off"}},
    {"MouseY-", {"look", "down", "only while \"Use Mouse\" is Off"}},
    {"Zoom+", {"widen"}},
    {"Zoom-", {"narrow"}},
    {"ZoomReset", {"back to 70"}},
    {"Play", {"resume"}},
    {"PathGUI", {"camera path window", "stops it"}},
    {"PathNode", {"node"}},
    {"PathRecord", {"take"}},
};

TEST(PlayerReadme, ListsEveryDefaultKeyWithItsAction) {
    const std::vector<KeyEntry> table = KeyTable(ReadmeLines());
    ASSERT_FALSE(table.empty()) << "no key table under the heading Keys";
    DefaultKeyBinding bindings[32];
    const int count = GetDefaultKeyBindings(bindings, 32);
    ASSERT_EQ(count, static_cast<int>(kActionWords.size())) << "a binding without action words here";
    for (int i = 0; i < count; ++i) {
        const std::string name = GetKeyName(bindings[i].code);
        SCOPED_TRACE(std::string(bindings[i].key) + " (" + name + ")");
        const KeyEntry* entry = EntryFor(table, name);
        ASSERT_NE(entry, nullptr) << "the readme's key table does not list " << name;
        for (const std::string& word : kActionWords.at(bindings[i].key)) {
            EXPECT_NE(entry->text.find(word), std::string::npos) << "\"" << word << "\" missing in: " << entry->text;
        }
    }
}

TEST(PlayerReadme, ListsTheFixedKeys) {
    const std::vector<KeyEntry> table = KeyTable(ReadmeLines());
    const KeyEntry* toggle = EntryFor(table, std::string("Alt + ") + GetKeyName(kToggleKey));
    ASSERT_NE(toggle, nullptr);
    EXPECT_NE(toggle->text.find("free camera on or off"), std::string::npos);
    const KeyEntry* save = EntryFor(table, GetKeyName(kSavePositionKey));
    ASSERT_NE(save, nullptr);
    EXPECT_NE(save->text.find("save"), std::string::npos);
    const KeyEntry* restore = EntryFor(table, GetKeyName(kRestorePositionKey));
    ASSERT_NE(restore, nullptr);
    EXPECT_NE(restore->text.find("saved place"), std::string::npos);
    // The mouse looks only while no window takes it for the pointer.
    const KeyEntry* mouse = EntryFor(table, "Mouse");
    ASSERT_NE(mouse, nullptr);
    for (const char* words : {"\"Use Mouse\" is On", "settings window", "animation windows"})
        EXPECT_NE(mouse->text.find(words), std::string::npos) << words;
}

// ---------------------------------------------------------------------------
// The table of the settings window
// ---------------------------------------------------------------------------

// Its rows, from the line "    On the screen" to the first empty line: the
// control's caption (or its text, where it has none) and the line of the
// settings file it names, "[Section] Key", or "" for "not stored".
std::map<std::string, std::string> SettingsTable(const std::vector<std::string>& lines, int* rows) {
    static const std::regex row(R"re(^    "([^"]*)"\s+(\[\w+\] \S+|not stored)(\s.*)?$)re");
    std::map<std::string, std::string> table;
    *rows = 0;
    size_t i = 0;
    while (i < lines.size() && !lines[i].starts_with("    On the screen")) ++i;
    for (++i; i < lines.size() && !lines[i].empty(); ++i) {
        std::smatch match;
        if (!std::regex_match(lines[i], match, row)) continue;
        ++*rows;
        table[match[1]] = match[2] == "not stored" ? "" : std::string(match[2]);
    }
    return table;
}

// "[Section] Key" -> value of every line of the settings file.
std::map<std::string, std::string> SettingsFileLines(const std::string& text) {
    std::map<std::string, std::string> lines;
    std::istringstream in(text);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("[")) {
            section = line;
        } else if (const size_t equals = line.find('='); equals != std::string::npos) {
            lines[section + " " + line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return lines;
}

class SettingsWindowTable : public PluginTest {
protected:
    // The line of the settings file that a change of the record makes
    // differ when the settings are saved, "" when none does; the change is
    // undone.
    std::string LineChangedBy(const std::function<void()>& change) {
        const Settings before = gSettings;
        const float roll = gCamera.angles[1];
        SaveSettings();
        const auto saved = SettingsFileLines(game_.ReadSettingsFile());
        change();
        SaveSettings();
        const auto changed = SettingsFileLines(game_.ReadSettingsFile());
        gSettings = before;
        gCamera.angles[1] = roll;
        std::vector<std::string> differ;
        for (const auto& [line, value] : changed)
            if (saved.count(line) == 0 || saved.at(line) != value) differ.push_back(line);
        EXPECT_LE(differ.size(), 1u);
        return differ.empty() ? "" : differ.front();
    }

    // The switch of the record whose flip changes what `shows` reads off a
    // widget, as the window shows the settings; null when none does.
    bool Settings::*SwitchShownBy(const std::function<std::string()>& shows) {
        for (bool Settings::*field : {&Settings::UseMouse, &Settings::AttachRotation, &Settings::AttachPosition}) {
            const std::string before = shows();
            gSettings.*field = !(gSettings.*field);
            ShowSettingsInWidgets();
            const std::string after = shows();
            gSettings.*field = !(gSettings.*field);
            ShowSettingsInWidgets();
            if (after != before) return field;
        }
        return nullptr;
    }

    std::string LineOfSwitch(bool Settings::*field) {
        if (field == nullptr) return "";
        return LineChangedBy([field] { gSettings.*field = !(gSettings.*field); });
    }
};

TEST_F(SettingsWindowTable, NamesEveryControlWithTheLineItChanges) {
    StartFreeCamera();  // the first frame builds the windows
    ASSERT_NE(gPanels.buttons[0], nullptr);
    int rows = 0;
    const auto table = SettingsTable(ReadmeLines(), &rows);

    // What the code says, control by control.
    std::map<std::string, std::string> code;
    for (int i = 0; i < kButtonCount; ++i) {
        GUIButton* button = gPanels.buttons[i];
        const std::string label = button->caption != nullptr && *button->caption != '\0' ? button->caption
                                                                                        : button->text;
        if (button->userData != nullptr) {  // binds the key code it points at
            auto* keyCode = static_cast<KeyCode*>(button->userData);
            code[label] = LineChangedBy([keyCode, i] { *keyCode = static_cast<KeyCode>(200 + i); });
        } else {
            code[label] = LineOfSwitch(SwitchShownBy([button] { return std::string(button->text); }));
        }
    }
    for (GUISlider* slider : gPanels.sliders) {
        float* bound = slider->boundValue;
        code[slider->caption] = LineChangedBy([bound] { *bound += 1.5f; });
    }
    GUICheck* check = gPanels.attachRotationCheck;
    code[check->text] = LineOfSwitch(SwitchShownBy([check] { return std::to_string(check->checked); }));

    ASSERT_EQ(code.size(), static_cast<size_t>(kButtonCount + kSliderCount + 1)) << "two controls share a label";
    EXPECT_EQ(rows, static_cast<int>(table.size())) << "a control listed twice";
    for (const auto& [label, line] : code) {
        SCOPED_TRACE(label);
        ASSERT_EQ(table.count(label), 1u) << "the readme's table does not list \"" << label << "\"";
        EXPECT_EQ(table.at(label), line);
    }
    EXPECT_EQ(table.size(), code.size()) << "the readme lists a control the window does not have";
    // The code's names, as the readme explains them.
    EXPECT_EQ(code.at("Camera Moving Rotation"), "[Speed] Rotation");
    EXPECT_EQ(code.at("Rotation Speed"), "[Speed] Mouse_Speed");
}

// The key buttons' notes say what the keys of the key table do.
TEST(PlayerReadme, SettingsTableNotesMatchTheKeyTable) {
    const std::vector<std::string> lines = ReadmeLines();
    const std::vector<KeyEntry> keys = KeyTable(lines);
    const std::map<std::string, std::string> notes = {
        {"Zoom+", "widen"}, {"Zoom-", "narrow"}, {"MouseX+", "right"}, {"MouseX-", "left"},
        {"MouseY+", "up"},  {"MouseY-", "down"},
    };
    DefaultKeyBinding bindings[32];
    const int count = GetDefaultKeyBindings(bindings, 32);
    for (const auto& [key, word] : notes) {
        SCOPED_TRACE(key);
        std::string row;
        for (const std::string& line : lines)
            if (line.find("[Keys] " + key + " ") != std::string::npos) row = line;
        ASSERT_FALSE(row.empty());
        EXPECT_NE(row.find(word), std::string::npos) << row;
        for (int i = 0; i < count; ++i) {
            if (key != bindings[i].key) continue;
            const KeyEntry* entry = EntryFor(keys, GetKeyName(bindings[i].code));
            ASSERT_NE(entry, nullptr);
            EXPECT_NE(entry->text.find(word), std::string::npos) << entry->text;
        }
    }
}

// The example a player copies: the first block from "    {" to "    }".
TEST(PlayerReadme, JsonExampleBuilds) {
    std::string json;
    bool inside = false;
    for (const std::string& line : ReadmeLines()) {
        if (line == "    {") inside = true;
        if (inside) json += line.substr(4) + "\n";
        if (inside && line == "    }") break;
    }
    ASSERT_FALSE(json.empty()) << "no JSON example";
    std::vector<std::string> warnings;
    const pxr::File file = pxr::FromJsonText(json, &warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(file.tracks.size(), 1u);
    EXPECT_EQ(file.tracks[0].name, "dolly");
    EXPECT_EQ(file.tracks[0].rotation.back().time, 60.0f);  // two seconds
}

}  // namespace

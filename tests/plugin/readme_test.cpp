// The player's readme (assets/Pelorix-readme.txt) against the code: its key
// table lists every default key of the settings file by the name the
// settings window shows for it, on the line of its action and with the
// condition it works under; and its JSON example builds.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "camera/saved_position.h"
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

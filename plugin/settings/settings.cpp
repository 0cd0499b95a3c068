#include "settings/settings.h"

#include <cstdio>
#include <initializer_list>

#include "common/number_text.h"
#include "core/driver.h"
#include "core/paths.h"
#include "os/win32.h"
#include "panels/panels.h"

Settings gSettings;
char gSettingsPath[kSettingsPathSize];
char gFormatBuffer[kFormatBufferSize];

namespace {

// ---------------------------------------------------------------------------
// The file's keys, in the order SaveSettings writes them
// ---------------------------------------------------------------------------

enum class Kind { Float, Bool, Key };

struct SettingKey {
    const char* section;
    const char* key;
    Kind kind;
    float Settings::*floatField;
    bool Settings::*boolField;
    KeyCode Settings::*keyField;
    float defaultValue;
    bool missingIsDefault;  // a later addition: an older file does not have it
};

constexpr SettingKey F(const char* section, const char* key, float Settings::*field, float def) {
    return {section, key, Kind::Float, field, nullptr, nullptr, def, false};
}
constexpr SettingKey B(const char* key, bool Settings::*field, bool def) {
    return {"Options", key, Kind::Bool, nullptr, field, nullptr, def ? 1.0f : 0.0f, false};
}
constexpr SettingKey K(const char* key, KeyCode Settings::*field, KeyCode def) {
    return {"Keys", key, Kind::Key, nullptr, nullptr, field, static_cast<float>(def), false};
}
// Lines added after the first release: missing, they take their default.
constexpr SettingKey Added(SettingKey k) {
    k.missingIsDefault = true;
    return k;
}

const SettingKey kSettingKeys[] = {
    F("Speed", "Move", &Settings::Move, 10),
    F("Speed", "Acceleration", &Settings::Acceleration, 5),
    F("Speed", "Rotation", &Settings::Rotation, 60),
    F("Speed", "UpDown", &Settings::UpDown, 5),
    F("Speed", "UpDown_Acceleration", &Settings::UpDown_Acceleration, 2.5f),
    F("Speed", "Mouse_Sens", &Settings::Mouse_Sens, 0.05f),
    F("Speed", "Mouse_Acceleration", &Settings::Mouse_Acceleration, 45),
    F("Speed", "Mouse_Speed", &Settings::Mouse_Speed, 90),
    F("Speed", "Zoom", &Settings::Zoom, 70),
    F("Options", "JiggleIntensity", &Settings::JiggleIntensity, 0),
    F("Options", "Shake", &Settings::Shake, 0),
    B("AttachRotation", &Settings::AttachRotation, true),
    B("AttachPosition", &Settings::AttachPosition, true),
    B("UseMouse", &Settings::UseMouse, true),
    K("Forward", &Settings::Forward, 73),
    K("Backward", &Settings::Backward, 75),
    K("Left", &Settings::Left, 74),
    K("Right", &Settings::Right, 76),
    K("Up", &Settings::Up, 107),
    K("Down", &Settings::Down, 109),
    K("GUI", &Settings::GUI, 111),
    K("AnimGUI", &Settings::AnimGUI, 106),
    K("MouseX+", &Settings::MouseXPlus, 102),
    K("MouseX-", &Settings::MouseXMinus, 100),
    K("MouseY+", &Settings::MouseYPlus, 104),
    K("MouseY-", &Settings::MouseYMinus, 98),
    K("Zoom+", &Settings::ZoomPlus, 105),
    K("ZoomReset", &Settings::ZoomReset, 101),
    K("Zoom-", &Settings::ZoomMinus, 103),
    K("Play", &Settings::Play, 32),
    Added(B("LevelPlayback", &Settings::LevelPlayback, false)),
    Added(K("PathGUI", &Settings::PathGUI, 97)),       // Num 1
    Added(K("PathNode", &Settings::PathNode, 99)),     // Num 3
    Added(K("PathRecord", &Settings::PathRecord, 45)), // Insert
};

constexpr int kFloatReadSize = 20;

// The game directory followed by the file's name; false (and an empty path)
// when the whole path does not fit.
bool BuildSettingsPath() {
    return JoinPath(gSettingsPath, sizeof gSettingsPath, gGameDirectory, "\\CLEO\\Pelorix.cfg");
}

void ReadKey(const SettingKey& k) {
    const int missing = k.missingIsDefault ? static_cast<int>(k.defaultValue) : 0;
    switch (k.kind) {
        case Kind::Float: {
            char value[kFloatReadSize];
            if (os::GetPrivateProfileStringA(k.section, k.key, nullptr, value, sizeof value, gSettingsPath) != 0)
                gSettings.*k.floatField = ReadDecimalFloat(value);
            break;
        }
        case Kind::Bool:
            gSettings.*k.boolField = os::GetPrivateProfileIntA(k.section, k.key, missing, gSettingsPath) != 0;
            break;
        case Kind::Key:
            gSettings.*k.keyField =
                static_cast<KeyCode>(os::GetPrivateProfileIntA(k.section, k.key, missing, gSettingsPath));
            break;
    }
}

void WriteKey(const SettingKey& k) {
    switch (k.kind) {
        case Kind::Float: WriteFloatG(gSettings.*k.floatField, gFormatBuffer, sizeof gFormatBuffer); break;
        case Kind::Bool: std::snprintf(gFormatBuffer, sizeof gFormatBuffer, "%d", gSettings.*k.boolField ? 1 : 0); break;
        case Kind::Key: std::snprintf(gFormatBuffer, sizeof gFormatBuffer, "%d", int{gSettings.*k.keyField}); break;
    }
    os::WritePrivateProfileStringA(k.section, k.key, gFormatBuffer, gSettingsPath);
}

// Floats first, then switches, then keys: a missing float keeps its value,
// a missing switch or key reads as 0 (as its default when it came later).
void ReadAll() {
    for (Kind kind : {Kind::Float, Kind::Bool, Kind::Key})
        for (const SettingKey& k : kSettingKeys)
            if (k.kind == kind) ReadKey(k);
}

}  // namespace

void ResetSettings() {
    for (const SettingKey& k : kSettingKeys) {
        switch (k.kind) {
            case Kind::Float: gSettings.*k.floatField = k.defaultValue; break;
            case Kind::Bool: gSettings.*k.boolField = k.defaultValue != 0; break;
            case Kind::Key: gSettings.*k.keyField = static_cast<KeyCode>(k.defaultValue); break;
        }
    }
    ShowSettingsInWidgets();
}

// The keys go to the file as one replacement, not one each: a save happens
// as the settings screen closes and must fit in the frame.
void SaveSettings() {
    if (!BuildSettingsPath()) return;
    os::BeginProfileWrites(gSettingsPath);
    for (const SettingKey& k : kSettingKeys) WriteKey(k);
    os::EndProfileWrites();
}

void LoadSettings() {
    if (!BuildSettingsPath()) {
        // No usable path: the file counts as missing and the defaults stand.
        ResetSettings();
    } else {
        if (os::_access(gSettingsPath, 0) != 0) {
            ResetSettings();
            SaveSettings();
        }
        ReadAll();
    }
    gSettings.toggleKey = kToggleKey;
    gSettings.toggleLatch = false;
}

int GetDefaultKeyBindings(DefaultKeyBinding* out, int capacity) {
    int count = 0;
    for (const SettingKey& setting : kSettingKeys) {
        if (setting.kind != Kind::Key) continue;
        if (count < capacity) out[count] = {setting.key, static_cast<KeyCode>(setting.defaultValue)};
        ++count;
    }
    return count;
}

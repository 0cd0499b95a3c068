/*
 * Writes five camera values to the settings file and reads them back, on two keys. Both directions
 * walk the one table in ForEachField, so a field added there is saved and restored alike. The
 * table points into gCamera, so a restore changes the live pose directly.
 */
#include "camera/saved_position.h"

#include "camera/camera_state.h"
#include "common/number_text.h"
#include "os/win32.h"
#include "settings/keys.h"
#include "settings/settings.h"

namespace {

struct SavedField {
    const char* key;
    float* value;
};

// Position and view direction; roll, speeds and attachment are not kept.
void ForEachField(void (*apply)(const SavedField&)) {
    const SavedField fields[] = {
        {"pX", &gCamera.position[0]}, {"pY", &gCamera.position[1]}, {"pZ", &gCamera.position[2]},
        {"rY", &gCamera.angles[0]},   {"rZ", &gCamera.angles[2]},
    };
    for (const SavedField& field : fields) apply(field);
}

void SaveField(const SavedField& field) {
    WriteFloatG(*field.value, gFormatBuffer, sizeof gFormatBuffer);
    os::WritePrivateProfileStringA("SavedPosition", field.key, gFormatBuffer, gSettingsPath);
}

void RestoreField(const SavedField& field) {
    char value[20];
    // A missing or empty entry gives length 0 and leaves its field as it is.
    if (os::GetPrivateProfileStringA("SavedPosition", field.key, nullptr, value, sizeof value, gSettingsPath) != 0)
        *field.value = ReadDecimalFloat(value);
}

}  // namespace

void UpdateSavedPosition() {
    if (gSettingsPath[0] == '\0') return;  // no usable settings file
    if (IsKeyPressed(kSavePositionKey)) {
        os::BeginProfileWrites(gSettingsPath);  // the five fields in one replacement of the file
        ForEachField(SaveField);
        os::EndProfileWrites();
    }
    // With both keys held the save comes first, and the restore then reads that same place.
    if (IsKeyPressed(kRestorePositionKey)) ForEachField(RestoreField);
}

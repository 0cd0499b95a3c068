#include "camera/attachment.h"

#include "camera/camera_state.h"
#include "common/host_table.h"
#include "panels/panel_state.h"
#include "settings/settings.h"

namespace {

CharacterRecord* Attached() { return gCamera.attachedCharacter.As<CharacterRecord>(); }

// A record without a matrix cannot be followed; its matrix is never read.
const Matrix* CharacterMatrixOf(const CharacterRecord* character) {
    if (character == nullptr) return nullptr;
    return character->matrix.As<const Matrix>();
}

// A click on the settings window's "<<" or ">>" in the last frame. Taken once:
// when the window is hidden before the button's next Process clears the flag,
// the click must not step again every frame.
bool TakeClick(int which) {
    GUIButton* button = gPanels.buttons[which];
    if (button == nullptr || !button->clicked) return false;
    button->clicked = 0;
    return true;
}

// ---------------------------------------------------------------------------
// Stepping through the pool
// ---------------------------------------------------------------------------

// Moves to the neighbour in `direction` (-1 or +1), wrapping round the pool,
// until a valid character with a matrix turns up. The search stops after one
// full round: with no valid character the camera stays on the one it follows.
void SelectCharacter(int direction) {
    const HostTable& host = Host();
    const auto* pool = host.HostCharacterPool->As<CharacterPool>();
    if (pool == nullptr || pool->slotCount <= 0) return;
    auto* records = pool->records.As<CharacterRecord>();
    const int n = pool->slotCount;
    const int64_t offset = static_cast<int64_t>(gCamera.attachedCharacter.value) - pool->records.value;
    int i = static_cast<int>(offset / static_cast<int64_t>(kCharacterRecordSize));
    if (offset < 0 || i >= n) i = direction > 0 ? n - 1 : 0;  // not in the pool: start from its edge
    for (int tries = 0; tries < n; ++tries) {
        if (direction < 0)
            i = i == 0 ? n - 1 : i - 1;
        else
            i = i == n - 1 ? 0 : i + 1;
        CharacterRecord* candidate = records + i;
        if (host.HostIsCharacterValid(candidate) && !candidate->matrix.IsNull()) {
            gCamera.attachedCharacter = HostAddr::Of(candidate);
            return;
        }
    }
}

// Steps 2 and 3 of attaching: the pose the camera has now, expressed relative
// to the character.
void MakePoseRelativeTo(const Matrix& character) {
    if (gSettings.AttachRotation) {
        SetCameraPosition(WorldToLocal(character, CameraPosition()));
        float characterAngles[3];
        AnglesFromMatrix(character, characterAngles);
        gCamera.angles[2] = NormalizeAngle(gCamera.angles[2] - characterAngles[2]);
    } else {
        const Vector3 origin = character.Row(3);
        gCamera.position[0] -= origin.x;
        gCamera.position[1] -= origin.y;
        gCamera.position[2] -= origin.z;
    }
}

// The pose last handed to the host, as angles and position.
void TakeHostPose() {
    const Matrix& host = *Host().HostCameraMatrix;
    AnglesFromMatrix(host, gCamera.angles);
    SetCameraPosition(host.Row(3));
}

// The followed character is gone and no other can be followed: the camera
// stays where it was in the world and goes on unattached. Its pose so far was
// relative to the character and means nothing without it, so this frame's
// pose is rebuilt from the last one the host got. The roll is the user's
// setting, kept as it is rather than read back through the host's row 0.
// The "Attach to Ped" button reads "Off" from here on, as after Detach.
void LetGoInPlace() {
    const float roll = gCamera.angles[1];
    Detach();
    if (GUIButton* button = gPanels.buttons[kAttachToPedButton]) button->SetText("Off");
    gCamera.angles[1] = roll;
    SetRotationFromAngles(gCamera.matrix, gCamera.angles);
    gCamera.matrix.SetRow(3, CameraPosition());
}

}  // namespace

void SelectPreviousCharacter() { SelectCharacter(-1); }
void SelectNextCharacter() { SelectCharacter(+1); }

void UpdateAttachment() {
    const bool previous = TakeClick(kPreviousCharacterButton);
    const bool next = TakeClick(kNextCharacterButton);
    if (gCamera.attachedCharacter.IsNull()) return;
    if (previous) SelectPreviousCharacter();
    if (next) SelectNextCharacter();
    // A character that stopped being usable gives way to the next valid one;
    // one whose matrix is gone cannot be followed either.
    if (Attached()->followable == 0 || Attached()->matrix.IsNull()) SelectNextCharacter();

    const Matrix* character = CharacterMatrixOf(Attached());
    if (character == nullptr) {
        LetGoInPlace();
        return;
    }
    if (gSettings.AttachRotation) {
        MultiplyRotation(*character, gCamera.matrix, gCamera.matrix);
        gCamera.matrix.SetRow(3, TransformPoint(*character, CameraPosition()));
    } else {
        const Vector3 origin = character->Row(3);
        gCamera.matrix.SetRow(3, {origin.x + gCamera.position[0], origin.y + gCamera.position[1],
                                  origin.z + gCamera.position[2]});
    }
}

void AttachToPlayer() {
    const HostAddr player = *Host().HostPlayerCharacter;
    const Matrix* character = CharacterMatrixOf(player.As<CharacterRecord>());
    if (character == nullptr) return;  // no player to follow
    gCamera.attachedCharacter = player;
    MakePoseRelativeTo(*character);
}

void Detach() {
    gCamera.attachedCharacter = HostAddr{};
    TakeHostPose();
}

void RebaseAttachment() {
    const float roll = gCamera.angles[1];
    TakeHostPose();
    gCamera.angles[1] = roll;
    const Matrix* character = CharacterMatrixOf(Attached());
    if (character != nullptr) MakePoseRelativeTo(*character);
}

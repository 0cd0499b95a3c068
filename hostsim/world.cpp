// The host's small world: characters that walk and turn, a player, the camera
// that follows the player unless the camera patch is applied, and the
// hand-held jiggle.
#include <cmath>

#include "hostsim/internal.h"

namespace hostsim {

namespace {

// Poses and turn rates are kept in degrees while SetRotation is given radians, so stored angles
// pass through this factor. The atan2 results in FollowPlayer are already radians and skip it.
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Per-character motion that the world applies each frame.
struct CharacterMotion {
    // Gates walking and is what IsCharacterValid reports; it is separate from the record's matrix
    // pointer and followable flag.
    bool valid;
    float speed;     // units per second along its forward direction
    float turnRate;  // degrees per second
};

// Indexed by the same slot as the characters and characterMatrices arrays in Image().
CharacterMotion gMotion[kCharacterSlots];
bool gWorldMoves = true;

void SetCharacterPose(int slot, Vector3 position, float yawDeg) {
    Matrix& m = Image().characterMatrices[slot];
    SetRotation(&m, 0, 0, static_cast<float>(yawDeg * kDegToRad));
    m.SetRow(3, position);
}

// The host camera follows the player from behind and above, looking at it.
void FollowPlayer() {
    auto* player = Image().playerCharacter.As<CharacterRecord>();
    // Without a player, or with one whose slot was removed, the camera keeps its last pose.
    if (player == nullptr || player->matrix.IsNull()) return;
    const Matrix& pm = *player->matrix.As<Matrix>();
    const Vector3 target = pm.Row(3);
    const Vector3 forward = pm.Row(1);
    // Six units back along the facing and two up. A player at (0, 0, 10) facing +y gives the eye
    // (0, -6, 12), hence yaw 0 and a pitch of atan2(-2, 6), about 18 degrees down.
    const Vector3 eye = {target.x - 6 * forward.x, target.y - 6 * forward.y, target.z - 6 * forward.z + 2};
    const double dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
    // Yaw 0 faces +y and a positive yaw turns towards -x, hence the negated x; WalkCharacter reads
    // headings the same way.
    const double yaw = std::atan2(-dx, dy);
    const double pitch = std::atan2(dz, std::sqrt(dx * dx + dy * dy));
    Matrix& cam = Image().cameraMatrix;
    SetRotation(&cam, static_cast<float>(pitch), 0, static_cast<float>(yaw));
    cam.SetRow(3, eye);
    // The host keeps its row 0 pointing left.
    for (float& c : cam.row[0].v) c = -c;
}

void WalkCharacter(int slot, uint32_t ms) {
    const CharacterMotion& motion = gMotion[slot];
    if (!motion.valid || (motion.speed == 0 && motion.turnRate == 0)) return;
    Matrix& m = Image().characterMatrices[slot];
    const double seconds = ms / 1000.0;
    const Vector3 forward = m.Row(1);
    // The heading is read back from the matrix, not stored elsewhere, so a pose set between frames
    // is simply carried on from. At 18 degrees per second, a 500 ms step adds 9 degrees.
    const double yaw = std::atan2(-double{forward.x}, double{forward.y}) / kDegToRad + motion.turnRate * seconds;
    Vector3 p = m.Row(3);
    // The step uses the facing from before this frame's turn, and z stays as it was.
    p.x += static_cast<float>(forward.x * motion.speed * seconds);
    p.y += static_cast<float>(forward.y * motion.speed * seconds);
    SetCharacterPose(slot, p, static_cast<float>(yaw));
}

}  // namespace

void ResetWorld(const HostConfig& config) {
    gWorldMoves = config.worldMoves;
    for (int i = 0; i < kCharacterSlots; ++i) {
        gMotion[i] = {};
        RemoveCharacter(i);
    }
    for (int i = 0; i < config.livingCharacters && i < kCharacterSlots; ++i) {
        // Slot 2, for example, starts at (20, 10, 10) with yaw 80 and turns 6 * (2 + 1) = 18
        // degrees per second, closing its circle in 20 seconds.
        const float angle = static_cast<float>(i) * 40.0f;
        PlaceCharacter(i, {static_cast<float>(10 * i), static_cast<float>(5 * i), 10.0f}, angle);
        // Everyone but the player strolls in a wide circle.
        if (i != 0) SetCharacterMotion(i, 1.2f, 6.0f * static_cast<float>(i % 3 + 1));
    }
    // Must come before FollowPlayer, which reads the player pointer set here.
    SetPlayer(config.livingCharacters > 0 ? 0 : -1);
    FollowPlayer();
}

void StepWorld(uint32_t ms) {
    if (gWorldMoves)
        for (int i = 0; i < kCharacterSlots; ++i) WalkCharacter(i, ms);
    // Runs after the walking so that the camera sees this frame's pose, and also while the world
    // stands still.
    if (!CameraPatched()) FollowPlayer();
}

// ---------------------------------------------------------------------------
// Character controls
// ---------------------------------------------------------------------------

CharacterRecord* Character(int slot) { return &Image().characters[slot]; }
Matrix* CharacterMatrix(int slot) { return &Image().characterMatrices[slot]; }

// The slot indexes the arrays unchecked, so it must be in 0..kCharacterSlots - 1. Speed and turn
// rate are left alone: placing a walking character again moves it without stopping it.
void PlaceCharacter(int slot, Vector3 position, float yawDeg) {
    CharacterRecord& c = Image().characters[slot];
    c.matrix = HostAddr::Of(&Image().characterMatrices[slot]);
    c.followable = 1;
    gMotion[slot].valid = true;
    SetCharacterPose(slot, position, yawDeg);
}

// The player pointer may still name this record afterwards; the cleared matrix pointer is what
// makes FollowPlayer skip it.
void RemoveCharacter(int slot) {
    CharacterRecord& c = Image().characters[slot];
    c.matrix = HostAddr{};
    c.followable = 0;
    gMotion[slot] = {};
}

void SetFollowable(int slot, bool followable) { Image().characters[slot].followable = followable ? 1 : 0; }

// Leaves the record untouched, so a character can be invalid while its matrix pointer is still
// set. An invalid one also stops walking.
void SetCharacterValid(int slot, bool valid) { gMotion[slot].valid = valid; }

void SetCharacterMotion(int slot, float speed, float turnRate) {
    gMotion[slot].speed = speed;
    gMotion[slot].turnRate = turnRate;
}

// A negative slot means no player.
void SetPlayer(int slot) {
    Image().playerCharacter = slot < 0 ? HostAddr{} : HostAddr::Of(&Image().characters[slot]);
}

void SetWorldMoves(bool moves) { gWorldMoves = moves; }

// ---------------------------------------------------------------------------
// Scenery
// ---------------------------------------------------------------------------

const std::vector<Building>& Buildings() {
    // A few blocks around the square where the characters stroll.
    static const std::vector<Building> buildings = {
        {{-30, 20, kGroundLevel}, {-18, 34, kGroundLevel + 14}},
        {{-34, -20, kGroundLevel}, {-22, -6, kGroundLevel + 8}},
        {{20, 44, kGroundLevel}, {32, 54, kGroundLevel + 22}},
        {{60, 8, kGroundLevel}, {72, 26, kGroundLevel + 10}},
        {{18, -34, kGroundLevel}, {34, -24, kGroundLevel + 6}},
        {{-8, 58, kGroundLevel}, {10, 70, kGroundLevel + 30}},
    };
    return buildings;
}

float CameraFieldOfView() {
    const HostData& img = Image();
    const double now = img.timeMs;
    const double span = double{img.fovEndTime} - img.fovStartTime;
    // A zero or negative span counts as finished, which also keeps the division below from
    // dividing by zero.
    if (!(span > 0) || now >= img.fovEndTime) return img.fovTo;
    if (now <= img.fovStartTime) return img.fovFrom;
    // From 70 to 50 between 1000 and 3000 ms, a time of 1500 gives a share of 0.25 and a result of
    // 65.
    const double share = (now - img.fovStartTime) / span;
    return static_cast<float>(img.fovFrom + (double{img.fovTo} - img.fovFrom) * share);
}

// ---------------------------------------------------------------------------
// Host operations on the world
// ---------------------------------------------------------------------------

bool IsCharacterValid(CharacterRecord* character) {
    const auto* base = Image().characters;
    // Null and pointers outside the array are rejected here, before the difference is used as a
    // slot.
    if (character < base || character >= base + kCharacterSlots) return false;
    return gMotion[character - base].valid;
}

void CameraSetParameter(void* camera, float value) {
    auto* cam = static_cast<CameraObject*>(camera);
    cam->lastParameter = value;
    ++cam->parameterCalls;
}

// A hand-held sway: a few slow sines per axis, their size proportional to the
// intensity; intensity 0 is exactly the identity.
void JiggleUpdate(void* jiggle, float intensity) {
    auto* j = static_cast<JiggleObject*>(jiggle);
    // Taken from the host clock, not accumulated per call, so the same time and intensity give the
    // same sway however often this runs.
    j->phase = static_cast<float>(Image().timeMs) / 1000.0f;
    const double t = j->phase;
    // The sine weights on each axis sum to 1, so this bounds pitch and yaw, and half of it bounds
    // roll: intensity 2 stays within 0.6 and 0.3 degrees.
    const double amplitude = 0.3 * kDegToRad * intensity;
    const double pitch = amplitude * (0.7 * std::sin(1.3 * t) + 0.3 * std::sin(3.1 * t + 0.5));
    const double roll = amplitude * 0.5 * (0.6 * std::sin(0.9 * t + 1.0) + 0.4 * std::sin(2.3 * t));
    const double yaw = amplitude * (0.6 * std::sin(1.1 * t + 2.0) + 0.4 * std::sin(2.7 * t + 0.3));
    SetRotation(&Image().jiggleMatrix, static_cast<float>(pitch), static_cast<float>(roll), static_cast<float>(yaw));
}

}  // namespace hostsim

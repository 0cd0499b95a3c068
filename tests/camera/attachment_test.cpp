// Following characters of the host.
#include <cmath>

#include "camera/attachment.h"
#include "camera/camera_state.h"
#include "core/crt_rand.h"
#include "panels/panel_state.h"
#include "plugin_fixture.h"
#include "settings/settings.h"

namespace {

// Checks how the free camera follows a character by running whole frames against a simulated host
// and reading back the camera matrix the host ends up with. The fixture puts the player and the
// camera at a known start, and a test then attaches, moves or removes characters or changes a
// setting, and runs a frame so that the change reaches the host. Poses are compared in the world
// or, through RelativePose, in the character's own frame, where a camera that turns with the
// character stands still. The last tests cover characters that can no longer be followed.
class AttachmentTest : public PluginTest {
protected:
    hostsim::HostConfig Config() const override {
        hostsim::HostConfig c;
        c.worldMoves = false;  // the tests move characters themselves
        return c;
    }
    // The closing frame is needed because tests read HostPose before running a frame of their own;
    // without it the host matrix would not yet show the pose set here. Seen from the player, the
    // camera starts at (0, -10, 3), pitched 10 degrees down and turned 30 degrees left.
    void SetUp() override {
        PluginTest::SetUp();
        StartFreeCamera();
        hostsim::PlaceCharacter(0, {100, 50, 10}, 0);  // the player, looking along +Y
        gCamera.angles[0] = -10;
        gCamera.angles[1] = 0;
        gCamera.angles[2] = 30;
        SetCameraPosition({100, 40, 13});  // behind and above the player
        Frame(20);
    }
    // Returns a reference to the live matrix, so a test that needs an earlier pose must copy it
    // before the next frame.
    const Matrix& HostPose() { return *hostsim::Table().HostCameraMatrix; }
    // The camera's place and forward direction in the player's frame.
    void RelativePose(Vector3& place, Vector3& forward, int slot = 0) {
        // Row 1 of a pose is its forward direction and row 3 its position. The slot must have a
        // matrix.
        const Matrix& c = *hostsim::CharacterMatrix(slot);
        const Vector3 p = HostPose().Row(3), f = HostPose().Row(1), o = c.Row(3);
        const Vector3 d{p.x - o.x, p.y - o.y, p.z - o.z};
        auto dot = [](Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
        // Dot products with the character's axes undo its rotation, which holds because those rows
        // are unit length and at right angles. After a quarter turn the world offset (10, 0, 3)
        // against the forward axis (-1, 0, 0) gives -10, the same as before the turn.
        place = {dot(d, c.Row(0)), dot(d, c.Row(1)), dot(d, c.Row(2))};
        forward = {dot(f, c.Row(0)), dot(f, c.Row(1)), dot(f, c.Row(2))};
    }
};

// The tolerance applies to each axis separately, not to the distance. The label tells which
// comparison failed, since the reported line is in this helper.
void ExpectNear(Vector3 a, Vector3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(AttachmentTest, AttachingKeepsThePoseAndDetachingRightAfterToo) {
    const Matrix before = HostPose();
    AttachToPlayer();
    EXPECT_EQ(gCamera.attachedCharacter.As<CharacterRecord>(), hostsim::Character(0));
    Frame(20);
    EXPECT_TRUE(MatricesNear(HostPose(), before, 1e-4f));
    Detach();
    Frame(20);
    EXPECT_TRUE(MatricesNear(HostPose(), before, 1e-3f));
    EXPECT_TRUE(gCamera.attachedCharacter.IsNull());
}

TEST_F(AttachmentTest, WithRotationTheCameraSwingsRoundTheTurningCharacter) {
    AttachToPlayer();
    Frame(20);
    Vector3 place0, forward0;
    RelativePose(place0, forward0);
    hostsim::PlaceCharacter(0, {100, 50, 10}, 90);  // a quarter turn
    Frame(20);
    Vector3 place1, forward1;
    RelativePose(place1, forward1);
    ExpectNear(place1, place0, 1e-3f, "place relative to the character");
    ExpectNear(forward1, forward0, 1e-4f, "view relative to the character");
    // In the world it went from behind (0, -10) to the character's new back, (+10, 0).
    EXPECT_NEAR(HostPose().At(3, 0), 110, 1e-3);
    EXPECT_NEAR(HostPose().At(3, 1), 50, 1e-3);
}

TEST_F(AttachmentTest, WithoutRotationTheCameraFollowsMovesButNeverTurns) {
    // Set before attaching, so the attachment starts out in this mode.
    gSettings.AttachRotation = false;
    const Matrix before = HostPose();
    AttachToPlayer();
    hostsim::PlaceCharacter(0, {130, 70, 12}, 90);
    Frame(20);
    // The camera shifts by exactly the character's move, (130 - 100, 70 - 50, 12 - 10), though the
    // character also turned by 90 degrees.
    EXPECT_NEAR(HostPose().At(3, 0), before.At(3, 0) + 30, 1e-3);
    EXPECT_NEAR(HostPose().At(3, 1), before.At(3, 1) + 20, 1e-3);
    EXPECT_NEAR(HostPose().At(3, 2), before.At(3, 2) + 2, 1e-3);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(HostPose().At(1, c), before.At(1, c), 1e-5);
}

TEST_F(AttachmentTest, FollowsAWalkingCharacterForSeconds) {
    hostsim::SetWorldMoves(true);
    hostsim::SetCharacterMotion(0, 1.5f, 20.0f);  // walks a curve
    AttachToPlayer();
    Frame(20);
    Vector3 place0, forward0;
    RelativePose(place0, forward0);
    // Every second is compared with the first frame's values, not with the previous second's, so
    // slow drift would add up and show.
    for (int second = 0; second < 5; ++second) {
        hostsim::RunFor(1000, 20);
        Vector3 place, forward;
        RelativePose(place, forward);
        ExpectNear(place, place0, 2e-3f, "offset in the character's frame");
        ExpectNear(forward, forward0, 1e-4f, "view in the character's frame");
    }
    EXPECT_GT(std::fabs(hostsim::CharacterMatrix(0)->At(3, 0) - 100), 1.0f);  // it did walk
}

// Switching AttachRotation while attached changes how the offset is applied; RebaseAttachment has
// to take it anew so that the view does not jump.
TEST_F(AttachmentTest, RebaseKeepsTheRollAndThePose) {
    AttachToPlayer();
    gCamera.angles[1] = 25;  // the roll slider
    Frame(20);
    const Matrix before = HostPose();
    gSettings.AttachRotation = false;
    RebaseAttachment();
    // Roll is checked on its own because it turns the camera about its forward axis, so the
    // forward row compared below would not show it.
    EXPECT_EQ(gCamera.angles[1], 25.0f);
    Frame(20);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(HostPose().At(3, c), before.At(3, c), 1e-3);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(HostPose().At(1, c), before.At(1, c), 1e-3);
}

TEST_F(AttachmentTest, StepsThroughValidCharactersAndWraps) {
    // Clears all slots but the player's, so the valid ones are exactly 0, 3 and 9 and both
    // directions have gaps to cross.
    for (int slot = 1; slot < hostsim::kCharacterSlots; ++slot) hostsim::RemoveCharacter(slot);
    hostsim::PlaceCharacter(3, {0, 0, 0}, 0);
    hostsim::PlaceCharacter(9, {5, 0, 0}, 0);
    AttachToPlayer();
    SelectNextCharacter();
    EXPECT_EQ(gCamera.attachedCharacter.As<CharacterRecord>(), hostsim::Character(3));
    SelectNextCharacter();
    EXPECT_EQ(gCamera.attachedCharacter.As<CharacterRecord>(), hostsim::Character(9));
    SelectNextCharacter();
    EXPECT_EQ(gCamera.attachedCharacter.As<CharacterRecord>(), hostsim::Character(0));
    SelectPreviousCharacter();
    EXPECT_EQ(gCamera.attachedCharacter.As<CharacterRecord>(), hostsim::Character(9));
}

// A slot the host calls invalid is skipped even while it still has a matrix.
TEST_F(AttachmentTest, StepsOverSlotsTheHostCallsInvalid) {
    hostsim::SetCharacterValid(1, false);
    AttachToPlayer();
    SelectNextCharacter();
    EXPECT_EQ(gCamera.attachedCharacter.As<CharacterRecord>(), hostsim::Character(2));
    SelectPreviousCharacter();
    EXPECT_EQ(gCamera.attachedCharacter.As<CharacterRecord>(), hostsim::Character(0));
}

// Shake runs after attachment, so its offset is not overwritten by the
// character's pose. From the unseeded runtime's state the three draws are 41,
// 18467 and 6334, each giving (r * 2 / 32767 - 1) * Shake / 100.
TEST_F(AttachmentTest, ShakeStaysOnWhileACharacterIsFollowed) {
    AttachToPlayer();
    Frame(20);
    const Vector3 still = HostPose().Row(3);
    gSettings.Shake = 50;
    // Seeded right before the frame, since each frame draws three numbers and an earlier seed
    // would be used up.
    SetCrtRandState(1);
    Frame(20);
    const double draws[3] = {41, 18467, 6334};
    const Vector3 shaken = HostPose().Row(3);
    const float got[3] = {shaken.x - still.x, shaken.y - still.y, shaken.z - still.z};
    // With Shake at 50 the expected offsets are about -0.4988, 0.0636 and -0.3067.
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(got[axis], (draws[axis] * 2 / 32767 - 1) * 0.5, 2e-5) << axis;
}

TEST_F(AttachmentTest, WithOneValidCharacterTheButtonsKeepIt) {
    for (int slot = 1; slot < hostsim::kCharacterSlots; ++slot) hostsim::RemoveCharacter(slot);
    AttachToPlayer();
    // Both clicks are pending in the same frame; with one valid character, each step comes round
    // to slot 0 again.
    gPanels.buttons[kPreviousCharacterButton]->clicked = 1;
    gPanels.buttons[kNextCharacterButton]->clicked = 1;
    Frame(20);
    EXPECT_EQ(gCamera.attachedCharacter.As<CharacterRecord>(), hostsim::Character(0));
}

TEST_F(AttachmentTest, ButtonsDoNothingWhileNotAttached) {
    gPanels.buttons[kNextCharacterButton]->clicked = 1;
    Frame(20);
    EXPECT_TRUE(gCamera.attachedCharacter.IsNull());
}

TEST_F(AttachmentTest, UnfollowableCharacterIsReplacedByTheNextValidOne) {
    AttachToPlayer();
    hostsim::SetFollowable(0, false);
    Frame(20);
    EXPECT_EQ(gCamera.attachedCharacter.As<CharacterRecord>(), hostsim::Character(1));
}

// Unlike a character whose matrix is gone, this one still has a pose to follow, so the camera
// stays attached. The second frame checks that this holds.
TEST_F(AttachmentTest, NoValidCharacterLeftKeepsFollowingTheSameOne) {
    AttachToPlayer();
    for (int slot = 1; slot < hostsim::kCharacterSlots; ++slot) hostsim::RemoveCharacter(slot);
    hostsim::SetFollowable(0, false);
    Frame(20);
    Frame(20);
    EXPECT_EQ(gCamera.attachedCharacter.As<CharacterRecord>(), hostsim::Character(0));
}

// The followed character's matrix disappears and no other character can be
// followed: the camera stays where it was in the world, unattached, and flies
// on from there.
TEST_F(AttachmentTest, CharacterWithoutAMatrixLeftAloneKeepsTheCameraInPlace) {
    const struct {
        const char* what;
        void (*vanish)();
    } cases[] = {
        {"slot emptied", [] { hostsim::RemoveCharacter(0); }},
        {"matrix gone, still valid and followable", [] { hostsim::Character(0)->matrix = HostAddr{}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();  // a fresh host and camera for each case
        gCamera.angles[1] = 25;  // a roll, which reading the host's pose back would not give
        for (int slot = 1; slot < hostsim::kCharacterSlots; ++slot) hostsim::RemoveCharacter(slot);
        AttachToPlayer();
        // Turning the character after attaching makes the current world pose differ from the one
        // at attachment, so falling back to the old pose would fail the checks.
        hostsim::PlaceCharacter(0, {100, 50, 10}, 40);  // the camera swings round with it
        Frame(20);
        const Matrix before = HostPose();
        c.vanish();
        Frame(20);
        EXPECT_TRUE(gCamera.attachedCharacter.IsNull());
        EXPECT_TRUE(MatricesNear(HostPose(), before, 1e-3f));
        EXPECT_EQ(gCamera.angles[1], 25.0f);
        // The world position must also be back in the camera's own state, because the unattached
        // camera is placed from it in the next frame.
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(gCamera.position[axis], before.At(3, axis), 1e-3);
        Frame(20);
        EXPECT_TRUE(MatricesNear(HostPose(), before, 1e-3f));
    }
}

TEST_F(AttachmentTest, CharacterWithoutAMatrixGivesWayToTheNextValidOne) {
    AttachToPlayer();
    hostsim::Character(0)->matrix = HostAddr{};  // still valid and followable
    Frame(20);
    EXPECT_EQ(gCamera.attachedCharacter.As<CharacterRecord>(), hostsim::Character(1));
}

TEST_F(AttachmentTest, NoPlayerNothingToAttachTo) {
    hostsim::SetPlayer(-1);
    const float x = gCamera.position[0];
    AttachToPlayer();
    EXPECT_TRUE(gCamera.attachedCharacter.IsNull());
    // Exact equality: an attach that finds no player must leave the position untouched.
    EXPECT_EQ(gCamera.position[0], x);
    hostsim::SetPlayer(5);
    hostsim::RemoveCharacter(5);  // a record without a matrix
    AttachToPlayer();
    EXPECT_TRUE(gCamera.attachedCharacter.IsNull());
}

}  // namespace

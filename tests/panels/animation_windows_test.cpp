// The animation windows: file list, track list and playback control, with the
// demo animation in the game directory.
#include <filesystem>
#include <string>

#include "../animation/pxr_test_files.h"
#include "animation/playback.h"
#include "camera/camera_state.h"
#include "hostsim/hostsim.h"
#include "os/port.h"
#include "panel_fixture.h"
#include "panels/panels.h"
#include "settings/settings.h"

namespace {

class AnimationWindowsTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        hostsim::SetWorldMoves(false);
    }
    void Start() {
        StartWithPanels();
        ShowAnimationWindows();
    }
    void ClickLoad(const GUIElement* e) { ClickInWindow(gPanels.loadWindow, e); }
    void ClickControl(const GUIElement* e) { ClickInWindow(gPanels.controlWindow, e); }
    // File list -> track list -> control window with the first track.
    void OpenDemoTrack() {
        ClickListRow(0);
        ClickLoad(gPanels.openButton);
        ClickListRow(0);
        ClickLoad(gPanels.loadButton);
        ASSERT_EQ(gPanels.animState, 3);
    }
    const Matrix& HostPose() { return *hostsim::Table().HostCameraMatrix; }
};

TEST_F(AnimationWindowsTest, ZeroUntilTheFirstResetAndNothingShown) {
    Attach();
    Frame();
    ToggleFreeCamera();
    ShowAnimationWindows();
    EXPECT_EQ(gPanels.animState, 0);
    ClickLoad(gPanels.openButton);
    EXPECT_EQ(gPanels.animState, 0);
    EXPECT_EQ(gPanels.animation, nullptr);
}

// 1 -> 2 -> 3 -> 2 -> 1, playing the demo's first track on the way.
TEST_F(AnimationWindowsTest, FileTrackControlAndBack) {
    Start();
    ASSERT_EQ(gPanels.animState, 1);
    ASSERT_EQ(gPanels.fileList->rowCount, 1);
    EXPECT_STREQ(gPanels.fileList->rows[0], "demo.pxr");

    ClickListRow(0);
    ClickLoad(gPanels.openButton);
    ASSERT_EQ(gPanels.animState, 2);
    ASSERT_NE(gPanels.animation, nullptr);
    ASSERT_GT(gPanels.animation->trackCount, 0);
    ASSERT_EQ(gPanels.fileList->rowCount, gPanels.animation->trackCount);
    EXPECT_STREQ(gPanels.fileList->rows[0], gPanels.animation->tracks[0].name);
    EXPECT_EQ(gPanels.openButton->renderState, 0);
    EXPECT_EQ(gPanels.loadButton->renderState, 1);
    EXPECT_EQ(gPanels.loadBackButton->renderState, 1);

    ClickListRow(0);
    ClickLoad(gPanels.loadButton);
    ASSERT_EQ(gPanels.animState, 3);
    ASSERT_NE(gPlayback, nullptr);
    EXPECT_EQ(gPlayback->paused, 1);
    EXPECT_EQ(gPlayback->track, &gPanels.animation->tracks[0]);
    EXPECT_EQ(gPanels.progressSlider->boundValue, &gPlayback->progress);
    EXPECT_EQ(gPanels.loadWindow->renderState, 0);
    EXPECT_EQ(gPanels.controlWindow->renderState, 1);
    EXPECT_STREQ(gPanels.playButton->text, "Play");

    // Play: running, and the slider follows the progress.
    ClickControl(gPanels.playButton);
    EXPECT_EQ(gPlayback->paused, 0);
    EXPECT_STREQ(gPanels.playButton->text, "Pause");
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_GT(gPlayback->progress, 0);
    EXPECT_FLOAT_EQ(gPanels.progressSlider->value, gPlayback->progress);
    // Pause.
    ClickControl(gPanels.playButton);
    EXPECT_EQ(gPlayback->paused, 1);
    EXPECT_STREQ(gPanels.playButton->text, "Play");

    ClickControl(gPanels.controlBackButton);
    EXPECT_EQ(gPanels.animState, 2);
    EXPECT_EQ(gPlayback, nullptr);
    EXPECT_EQ(gPanels.progressSlider->boundValue, nullptr);
    EXPECT_EQ(gPanels.controlWindow->renderState, 0);
    EXPECT_EQ(gPanels.loadWindow->renderState, 1);
    EXPECT_NE(gPanels.animation, nullptr);  // the track list stays for another track

    ClickLoad(gPanels.loadBackButton);
    EXPECT_EQ(gPanels.animState, 1);
    EXPECT_EQ(gPanels.animation, nullptr);
    EXPECT_EQ(gPanels.fileList->rowCount, 1);
    EXPECT_STREQ(gPanels.fileList->rows[0], "demo.pxr");
    EXPECT_EQ(gPanels.openButton->renderState, 1);
    EXPECT_EQ(gPanels.loadButton->renderState, 0);
}

// "Stop" pauses and rewinds: the camera is back at the track's first pose.
TEST_F(AnimationWindowsTest, StopRewindsTheCameraToTheFirstPose) {
    Start();
    OpenDemoTrack();
    Frame();
    const Matrix start = HostPose();
    ClickControl(gPanels.playButton);
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_FALSE(MatricesNear(HostPose(), start, 1e-3f));
    ClickControl(gPanels.stopButton);
    EXPECT_EQ(gPlayback->paused, 1);
    EXPECT_EQ(gPlayback->progress, 0);
    EXPECT_STREQ(gPanels.playButton->text, "Play");
    Frame();
    EXPECT_TRUE(MatricesNear(HostPose(), start, 1e-3f));
}

// Paused, the "Progress" knob scrubs the camera along the path.
TEST_F(AnimationWindowsTest, DraggingProgressWhilePausedMovesTheCamera) {
    Start();
    OpenDemoTrack();
    Frame();
    const Matrix start = HostPose();
    GUISlider* slider = gPanels.progressSlider;
    const float knobX = InWindowX(gPanels.controlWindow, slider->x) + slider->knobOffset;
    const float y = InWindowY(gPanels.controlWindow, slider->y);
    PointAt(knobX, y);
    hostsim::SetMouseButton(0, true);
    Frame();
    PointAt(knobX + HeightToWidth(115), y);  // half way along the track
    hostsim::SetMouseButton(0, false);
    Frame();
    EXPECT_EQ(gPlayback->paused, 1);
    EXPECT_NEAR(gPlayback->progress, 0.5, 0.01);
    Frame();
    EXPECT_FALSE(MatricesNear(HostPose(), start, 1e-3f));
}

// At the end of the track the slider sits at 1 and the button reads "Play";
// the Play key resumes with "Pause".
TEST_F(AnimationWindowsTest, EndOfTrackAndThePlayKey) {
    Start();
    OpenDemoTrack();
    Hold(vk::Space);
    Frame();
    Release(vk::Space);
    EXPECT_EQ(gPlayback->paused, 0);
    EXPECT_STREQ(gPanels.playButton->text, "Pause");
    hostsim::RunFor(static_cast<uint32_t>(gPlayback->RunTimeMs()) + 500, 50);
    EXPECT_EQ(gPlayback->paused, 1);
    EXPECT_EQ(gPlayback->progress, 1);
    EXPECT_FLOAT_EQ(gPanels.progressSlider->value, 1);
    EXPECT_STREQ(gPanels.playButton->text, "Play");
}

TEST_F(AnimationWindowsTest, OpenOnAnEmptyListDoesNothing) {
    std::filesystem::remove(game_.Path() / "CLEO" / "Pelorix" / "demo.pxr");
    Start();
    ASSERT_EQ(gPanels.fileList->rowCount, 0);
    ClickListRow(0);
    ClickLoad(gPanels.openButton);
    EXPECT_EQ(gPanels.animState, 1);
    EXPECT_EQ(gPanels.animation, nullptr);
}

// A damaged file opens to an empty track list; "Load" does nothing, "Back" returns.
TEST_F(AnimationWindowsTest, DamagedFileGivesAnEmptyTrackList) {
    std::filesystem::remove(game_.Path() / "CLEO" / "Pelorix" / "demo.pxr");
    AddAnimationFile("broken.pxr", DemoAnimationBytes().substr(0, 30));
    Start();
    ClickLoad(gPanels.openButton);
    ASSERT_EQ(gPanels.animState, 2);
    EXPECT_EQ(gPanels.animation->trackCount, -1);
    EXPECT_EQ(gPanels.fileList->rowCount, 0);
    ClickListRow(0);
    ClickLoad(gPanels.loadButton);
    EXPECT_EQ(gPanels.animState, 2);
    EXPECT_EQ(gPlayback, nullptr);
    ClickLoad(gPanels.loadBackButton);
    EXPECT_EQ(gPanels.animState, 1);
    EXPECT_STREQ(gPanels.fileList->rows[0], "broken.pxr");
}

// After "Open" the first track is chosen, whichever file row was.
TEST_F(AnimationWindowsTest, OpenChoosesTheFirstTrack) {
    AddAnimationFile("second.pxr", DemoAnimationBytes());
    Start();
    ClickListRow(1);
    ClickLoad(gPanels.openButton);
    ASSERT_EQ(gPanels.animState, 2);
    Frame();
    EXPECT_EQ(gPanels.fileList->selected, 0);
}

// On a screen narrower than 16:10 the windows start at the left, away from
// the settings screen's widgets; back on a wide screen at their own place.
// A window the user moved stays where it is.
TEST_F(AnimationWindowsTest, WindowsStartWhereTheScreenHasRoom) {
    Start();
    const struct {
        int32_t width, height;
        float x, y;
    } screens[] = {{1024, 768, 280, 680}, {1280, 800, 700, 600}, {640, 480, 280, 680}, {1920, 1080, 700, 600}};
    for (const auto& s : screens) {
        *hostsim::Table().HostScreenWidth = s.width;
        *hostsim::Table().HostScreenHeight = s.height;
        hostsim::Reset();
        Frame();
        EXPECT_EQ(gPanels.loadWindow->x, s.x) << s.width;
        EXPECT_EQ(gPanels.loadWindow->y, s.y) << s.width;
        EXPECT_EQ(gPanels.controlWindow->x, s.x) << s.width;
    }
    gPanels.loadWindow->x = 500;  // dragged there
    *hostsim::Table().HostScreenWidth = 1024;
    *hostsim::Table().HostScreenHeight = 768;
    hostsim::Reset();
    Frame();
    EXPECT_EQ(gPanels.loadWindow->x, 500);
    EXPECT_EQ(gPanels.controlWindow->x, 280);
}

// Windows may hand over names through their 8.3 alias ("take.pxrold" is
// TAKE~1.PXR); only names that end in ".pxr", in any case, are listed, in the
// order the search gives them.
TEST_F(AnimationWindowsTest, FileListHoldsOnlyNamesEndingInPxr) {
    std::filesystem::remove(game_.Path() / "CLEO" / "Pelorix" / "demo.pxr");
    for (const char* name : {"take.pxrold", "x.pxr1", "b.PXR", "a.pxr.bak", "_c.Pxr", "d.pxr"})
        AddAnimationFile(name, "x");
    Start();
    ASSERT_EQ(gPanels.fileList->rowCount, 3);
    EXPECT_STREQ(gPanels.fileList->rows[0], "b.PXR");
    EXPECT_STREQ(gPanels.fileList->rows[1], "d.pxr");
    EXPECT_STREQ(gPanels.fileList->rows[2], "_c.Pxr");
}

// Names beyond ASCII come as Windows' A functions give them, in the ANSI code
// page in NTFS's order; a name that does not open its own file there ("??"
// for what the code page lacks, a best fit that names another file or none)
// is listed by its 8.3 alias. Each row opens the file it lists: each file
// holds one track named after it.
TEST_F(AnimationWindowsTest, EachListedNameOpensItsOwnFile) {
    std::filesystem::remove(game_.Path() / "CLEO" / "Pelorix" / "demo.pxr");
    const std::pair<const char*, const char*> files[] = {
        {"A.pxr", "plain A"},
        {"Caf\xC3\xA9.pxr", "cafe"},
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA.pxr", "lodz"},      // Łódź: best fit "Lódz.pxr", no such file
        {"\xE4\xB8\xAD\xE5\x9B\xBD.pxr", "zhongguo"},      // 中国: "??.pxr"
        {"\xE6\x97\xA5\xE6\x9C\xAC.pxr", "nihon"},         // 日本: "??.pxr"
        {"\xEF\xBC\xA1.pxr", "full-width A"},                 // Ａ: best fit "A.pxr", another file
    };
    for (const auto& [name, track] : files)
        AddAnimationFile(name, PxrBytes().Magic().Int32(1).Track(track, {{0, {0, 0, 0, 1}}}, {}, {}).str());
    Start();
    const std::pair<const char*, const char*> rows[] = {
        {"A.pxr", "plain A"},     {"Caf\xE9.pxr", "cafe"},   {"L_DZ~1.PXR", "lodz"},
        {"__~1.PXR", "zhongguo"}, {"__~2.PXR", "nihon"}, {"A~1.PXR", "full-width A"},
    };
    ASSERT_EQ(gPanels.fileList->rowCount, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(gPanels.fileList->rows[i], rows[i].first) << i;
        ClickListRow(i);
        ClickLoad(gPanels.openButton);
        ASSERT_EQ(gPanels.animState, 2);
        ASSERT_EQ(gPanels.animation->trackCount, 1) << rows[i].first;
        EXPECT_STREQ(gPanels.animation->tracks[0].name, rows[i].second) << rows[i].first;
        ClickLoad(gPanels.loadBackButton);
        ASSERT_EQ(gPanels.animState, 1);
    }
}

// On a disk that keeps no 8.3 aliases (Windows' default on disks other than
// the system's) a name that does not open its own file has nothing to be
// listed by, and is left out: "Ａ.pxr" would open A.pxr, "日本.pxr" and
// "Łódź.pxr" nothing.
TEST_F(AnimationWindowsTest, WithoutShortNamesOnlyNamesThatOpenTheirFilesAreListed) {
    std::filesystem::remove(game_.Path() / "CLEO" / "Pelorix" / "demo.pxr");
    const std::pair<const char*, const char*> files[] = {
        {"A.pxr", "plain A"}, {"Caf\xC3\xA9.pxr", "cafe"}, {"\xC5\x81\xC3\xB3" "d\xC5\xBA.pxr", "lodz"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.pxr", "nihon"}, {"\xEF\xBC\xA1.pxr", "width A"},  // as long as "plain A"
    };
    for (const auto& [name, track] : files)
        AddAnimationFile(name, PxrBytes().Magic().Int32(1).Track(track, {{0, {0, 0, 0, 1}}}, {}, {}).str());
    os::port::KeepShortNames(false);
    Start();
    os::port::KeepShortNames(true);
    ASSERT_EQ(gPanels.fileList->rowCount, 2);
    EXPECT_STREQ(gPanels.fileList->rows[0], "A.pxr");
    EXPECT_STREQ(gPanels.fileList->rows[1], "Caf\xE9.pxr");
    ClickListRow(0);
    ClickLoad(gPanels.openButton);
    ASSERT_EQ(gPanels.animation->trackCount, 1);
    EXPECT_STREQ(gPanels.animation->tracks[0].name, "plain A");
}

// A full list keeps its hundred rows; the rest of the folder is not written past it.
TEST_F(AnimationWindowsTest, HundredAndOneFilesFillTheListToItsEnd) {
    for (int i = 0; i < 100; ++i) AddAnimationFile("take" + std::to_string(i) + ".pxr", "x");
    Start();
    EXPECT_EQ(gPanels.fileList->rowCount, GUIList::kMaxRows);
}

// A host reset in the control window brings the windows back to the file
// list, without the playback that nothing could control any more.
TEST_F(AnimationWindowsTest, ResetInTheControlWindowReturnsToTheFileList) {
    Start();
    OpenDemoTrack();
    hostsim::Reset();
    Frame();
    ToggleFreeCamera();
    EXPECT_EQ(gPanels.animState, 1);
    EXPECT_EQ(gPlayback, nullptr);
    EXPECT_EQ(gPanels.animation, nullptr);
    EXPECT_EQ(gPanels.loadWindow->renderState, 1);
    EXPECT_EQ(gPanels.controlWindow->renderState, 0);
    EXPECT_EQ(gPanels.openButton->renderState, 1);
    ShowAnimationWindows();
    ClickListRow(0);
    ClickLoad(gPanels.openButton);
    EXPECT_EQ(gPanels.animState, 2);
}

}  // namespace

// The path window end to end, through the frame callback: nodes dropped with
// the key while flying, played back through every node at its time, the
// countdown, the window's key stopping a playback, takes, saving and opening.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/host_table.h"
#include "os/port.h"
#include "panels/panels.h"
#include "path/path_pose.h"
#include "path_fixture.h"
#include "shaping/path_file.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Near(const Vector3& a, const Vector3& b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

uint32_t HostNow() { return *hostsim::Table().HostTimeMs; }

class PathWindowTest : public PathTest {
protected:
    // Flies forward, climbs and turns between drops: four nodes with the key.
    void FlyAndDropFourNodes() {
        for (int n = 0; n < 4; ++n) {
            if (n > 0) {
                Hold(vk::I);
                Hold(vk::NumPlus);
                for (int i = 0; i < 40; ++i) Frame();
                Release(vk::I);
                Release(vk::NumPlus);
                for (int i = 0; i < 80; ++i) Frame();  // coasts to rest
                hostsim::MoveMouse(n % 2 ? 300.0f : -500.0f, 120);
                Frame();
            }
            DropNode();
        }
        ASSERT_EQ(gPath.path.nodes.size(), 4u);
    }
    // Plays from the window; the host's clock when the click took effect.
    uint32_t ClickPlay() {
        ShowPathWindow();
        ClickPath(gPathWindow.play);
        return HostNow();
    }
    // Frames until the host's clock reads `when` (never backwards).
    void RunUntil(uint32_t when) {
        while (HostNow() + 16 < when) Frame(16);
        Frame(when - HostNow());
    }
    static uint32_t ArriveMs(size_t node) {
        return static_cast<uint32_t>(std::lround(gPath.resolved.arrive[node] * 1000.0 / 30.0));
    }
    void ExpectAtNode(size_t i) {
        const pxr::PathNode& node = gPath.path.nodes[i];
        EXPECT_TRUE(Near(HostPose().Row(3), node.position, 1e-3f)) << "node " << i + 1;
        Matrix pose = PoseOfNode(node);
        for (float& c : pose.row[0].v) c = -c;  // the host's first row points the other way
        EXPECT_TRUE(MatricesNear(HostPose(), pose, 1e-3f)) << "node " << i + 1;
        EXPECT_NEAR(*hostsim::Table().HostCameraFovTo, node.fov, 1e-3) << "node " << i + 1;
    }
    void SaveAs(const char* name) {
        ShowPathWindow();
        gPathWindow.name->SetText(name);
        ClickPath(gPathWindow.save);
    }
};

// A node holds the camera's pose as it is: its position and field of view
// exactly, its rotation (roll included) as the host turns it back into rows.
TEST_F(PathWindowTest, NodeKeepsTheCamerasPose) {
    Start();
    PutCamera(12.5f, -3, 4.25f, 20, 35, 123, 55);
    DropNode();
    ASSERT_EQ(gPath.path.nodes.size(), 1u);
    const pxr::PathNode& node = gPath.path.nodes[0];
    EXPECT_EQ(node.position.x, gCamera.matrix.At(3, 0));
    EXPECT_EQ(node.position.y, gCamera.matrix.At(3, 1));
    EXPECT_EQ(node.position.z, gCamera.matrix.At(3, 2));
    EXPECT_EQ(node.fov, 55);
    EXPECT_EQ(node.seconds, kDefaultSegmentSeconds);
    EXPECT_TRUE(MatricesNear(PoseOfNode(node), gCamera.matrix, 1e-6f));
}

// The acceptance flight: nodes dropped with the key while flying, then Play;
// the camera passes through each node's pose at the time the path gives it.
TEST_F(PathWindowTest, PlaybackPassesEveryNodeAtItsTime) {
    Start();
    FlyAndDropFourNodes();
    const uint32_t start = ClickPlay();
    ASSERT_TRUE(gPath.resolved.ok) << gPath.resolved.error;
    ASSERT_TRUE(IsPathPlaying());
    EXPECT_FALSE(gPanels.pathShown);  // the picture is the path's alone
    for (size_t i = 0; i < 4; ++i) {
        RunUntil(start + ArriveMs(i));
        ExpectAtNode(i);
    }
    EXPECT_EQ(ArriveMs(3), 6000u);  // three segments of 2 s
    // Past the end the window comes back, the camera held at the last node.
    RunUntil(start + 6500);
    EXPECT_EQ(gPathPlayer.state, PathPlayState::kPaused);
    EXPECT_TRUE(gPanels.pathShown);
    ExpectAtNode(3);
}

// Flying while it plays carries the path along, as the load window's playback does.
TEST_F(PathWindowTest, FlyingWhilePlayingMovesThePath) {
    Start();
    FlyAndDropFourNodes();
    const uint32_t start = ClickPlay();
    gCamera.position[2] += 5;  // the free camera climbs by 5
    RunUntil(start + ArriveMs(2));
    const Vector3 node = gPath.path.nodes[2].position;
    EXPECT_TRUE(Near(HostPose().Row(3), {node.x, node.y, node.z + 5}, 1e-3f));
}

TEST_F(PathWindowTest, CountdownHoldsTheFirstPose) {
    Start();
    FlyAndDropFourNodes();
    ShowPathWindow();
    gPathWindow.countdown->SetValue(2);
    const uint32_t start = ClickPlay();
    ASSERT_EQ(gPathPlayer.state, PathPlayState::kCountdown);
    RunUntil(start + 1);
    EXPECT_EQ(PathCountdownLeft(), 2);
    ExpectAtNode(0);
    RunUntil(start + 1999);
    EXPECT_EQ(PathCountdownLeft(), 1);
    ExpectAtNode(0);
    for (size_t i = 1; i < 4; ++i) {
        RunUntil(start + 2000 + ArriveMs(i));
        ExpectAtNode(i);
    }
}

// The window's key stops a playback where it is and shows the window; Play
// goes on from there, Stop leaves the camera to the user.
TEST_F(PathWindowTest, WindowKeyStopsThePlayback) {
    Start();
    FlyAndDropFourNodes();
    const uint32_t start = ClickPlay();
    RunUntil(start + 1000);
    Tap(vk::Num1);
    EXPECT_EQ(gPathPlayer.state, PathPlayState::kPaused);
    EXPECT_TRUE(gPanels.pathShown);
    const Matrix held = HostPose();
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(MatricesNear(HostPose(), held, 1e-6f));
    const float at = PathPlaySeconds();
    ClickPath(gPathWindow.play);
    EXPECT_TRUE(IsPathPlaying());
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_GT(PathPlaySeconds(), at);
    Tap(vk::Num1);
    ClickPath(gPathWindow.stop);
    EXPECT_EQ(gPathPlayer.state, PathPlayState::kStopped);
}

// One playback has the camera at a time. A path held at its end gives way to
// a track played from the animation windows (which used to wait on it for
// ever), and playing a path pauses a track that runs.
TEST_F(PathWindowTest, PathAndAnimationWindowsTakeTurns) {
    Start();
    FlyAndDropFourNodes();
    const uint32_t start = ClickPlay();
    RunUntil(start + static_cast<uint32_t>(PathPlayLength() * 1000) + 100);
    ASSERT_EQ(gPathPlayer.state, PathPlayState::kPaused);  // held at the end

    Tap(vk::Num1);  // the path window away
    ShowAnimationWindows();
    ClickListRow(0);
    ClickInWindow(gPanels.loadWindow, gPanels.openButton);
    ClickListRow(0);
    ClickInWindow(gPanels.loadWindow, gPanels.loadButton);
    ClickInWindow(gPanels.controlWindow, gPanels.playButton);
    ASSERT_NE(gPlayback, nullptr);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(gPathPlayer.state, PathPlayState::kStopped);
    EXPECT_GT(gPlayback->progress, 0);

    Tap(vk::NumStar);
    ClickPlay();
    EXPECT_EQ(gPlayback->paused, 1);
    EXPECT_STREQ(gPanels.playButton->text, "Play");
    EXPECT_TRUE(IsPathPlaying());
}

// Two nodes at one place cannot be played: the window says why in its line,
// and the camera never gets a NaN.
TEST_F(PathWindowTest, UnplayablePathSaysWhy) {
    Start();
    DropNode();
    ShowPathWindow();
    ClickPath(gPathWindow.play);
    EXPECT_FALSE(PathPlaybackOwnsCamera());
    EXPECT_FALSE(gPath.message.empty());
    DropNode();  // the same place, at the same time
    gPathWindow.each->SetValue(0);
    Frame();
    ASSERT_EQ(gPath.path.nodes[0].seconds, 0);
    ClickPath(gPathWindow.play);
    EXPECT_FALSE(PathPlaybackOwnsCamera());
    EXPECT_EQ(gPath.message, gPath.resolved.error);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isfinite(HostPose().At(r, c)));
}

TEST_F(PathWindowTest, NodeButtonsEditTheList) {
    Start();
    for (int i = 0; i < 3; ++i) {
        PutCamera(static_cast<float>(i * 10), 0, 0, 0, 0, 0);
        DropNode();
    }
    ShowPathWindow();
    const auto xs = [] {
        std::vector<float> out;
        for (const pxr::PathNode& n : gPath.path.nodes) out.push_back(n.position.x);
        return out;
    };
    gPath.selected = 1;
    ClickPath(gPathWindow.up);
    EXPECT_EQ(xs(), (std::vector<float>{10, 0, 20}));
    EXPECT_EQ(gPath.selected, 0);
    PutCamera(5, 0, 0, 0, 0, 0);
    ClickPath(gPathWindow.insert);
    EXPECT_EQ(xs(), (std::vector<float>{5, 10, 0, 20}));
    PutCamera(7, 0, 0, 0, 0, 0);
    ClickPath(gPathWindow.update);
    EXPECT_EQ(xs(), (std::vector<float>{7, 10, 0, 20}));
    ClickPath(gPathWindow.down);  // 10, 7, 0, 20
    ClickPath(gPathWindow.remove);
    EXPECT_EQ(xs(), (std::vector<float>{10, 0, 20}));
    EXPECT_EQ(gPath.selected, 1);
    PutCamera(30, 30, 30, 10, 20, 30);
    ClickPath(gPathWindow.goTo);
    Frame();
    EXPECT_TRUE(Near(HostPose().Row(3), {0, 0, 0}, 1e-4f));
    // Clear asks once.
    ClickPath(gPathWindow.clear);
    EXPECT_EQ(gPath.path.nodes.size(), 3u);
    EXPECT_STREQ(gPathWindow.clear->text, "Sure?");
    ClickPath(gPathWindow.clear);
    EXPECT_TRUE(gPath.path.nodes.empty());
    EXPECT_STREQ(gPathWindow.clear->text, "Clear");
}

// A list holds a hundred rows; a path of 250 nodes shows the page with the
// selected node, and scrolling to the top of a page brings the one before.
TEST_F(PathWindowTest, ListPagesThroughManyNodes) {
    Start();
    for (int i = 0; i < 250; ++i) {
        PutCamera(static_cast<float>(i), 0, 0, 0, 0, 0);
        DropNode();
    }
    ShowPathWindow();
    Frame();
    const GUIList* list = gPathWindow.list;
    ASSERT_EQ(list->rowCount, 100);
    ASSERT_GE(list->selected, 0);
    EXPECT_EQ(std::string(list->rows[list->selected]).substr(0, 4), "250 ");
    gPathWindow.list->scroll = 0;
    Frame();
    EXPECT_EQ(std::string(list->rows[0]).substr(0, 4), "101 ");
}

// Each option of the window reaches the path that is resolved and played.
TEST_F(PathWindowTest, WidgetsSetTheOptions) {
    Start();
    FlyAndDropFourNodes();
    ShowPathWindow();
    PathWindow& w = gPathWindow;
    const pxr::PathOptions& o = gPath.path.options;
    gPath.selected = 1;
    Frame();
    w.nodeSeconds->SetValue(3);
    w.hold->SetValue(0.5f);
    Frame();
    EXPECT_NEAR(gPath.path.nodes[1].seconds, 3, 1e-4);
    EXPECT_NEAR(gPath.path.nodes[1].hold, 0.5f, 1e-4);
    EXPECT_EQ(gPath.path.nodes[2].seconds, kDefaultSegmentSeconds);
    ASSERT_TRUE(ResolvedPathNow().ok) << gPath.resolved.error;
    EXPECT_NEAR(gPath.resolved.arrive[2] - gPath.resolved.arrive[1], 3 * 30 + 15, 0.01);  // the hold, then 3 s
    w.easeIn->SetValue(1);
    w.easeOut->SetValue(1.5f);
    w.each->SetValue(4);
    Frame();
    EXPECT_NEAR(o.easeIn, 1, 1e-4);
    EXPECT_NEAR(o.easeOut, 1.5f, 1e-4);
    for (const pxr::PathNode& node : gPath.path.nodes) EXPECT_NEAR(node.seconds, 4, 1e-4);
    ClickPath(w.smooth);
    ClickPath(w.shortTurns);
    EXPECT_FALSE(o.smooth);
    EXPECT_FALSE(o.shortTurns);
    ClickPath(w.timing);
    EXPECT_EQ(o.timing, pxr::PathTiming::kEvenSpeed);
    EXPECT_STREQ(w.timing->text, "Even speed");
    EXPECT_EQ(w.each->renderState, 0);
    w.total->SetValue(12);
    Frame();
    EXPECT_NEAR(o.totalSeconds, 12, 1e-3);
    ASSERT_TRUE(ResolvedPathNow().ok) << gPath.resolved.error;
    EXPECT_NEAR(gPath.resolved.arrive[3], 12 * 30 + 15, 0.05);  // the hold comes on top
    // Shown again and again, a value is not worked out anew each time.
    const float total = o.totalSeconds;
    const uint32_t revision = gPath.revision;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(o.totalSeconds, total);
    EXPECT_EQ(gPath.revision, revision);
}

// A node's values shown in the sliders stay as they are: the sliders work
// their values out again from the knob, which must not count as an edit.
TEST_F(PathWindowTest, ShowingANodeChangesNothing) {
    Start();
    FlyAndDropFourNodes();
    const float seconds[] = {1.7f, 2.9f, 3.3f, 0.45f};
    for (size_t i = 0; i < 4; ++i) {
        gPath.path.nodes[i].seconds = seconds[i];
        gPath.path.nodes[i].hold = seconds[3 - i];
    }
    gPath.path.options.totalSeconds = 7.3f;
    gPath.path.options.easeIn = 0.35f;
    PathEdited();
    ShowPathWindow();
    const uint32_t revision = gPath.revision;
    for (int i = 0; i < 4; ++i) {
        gPath.selected = i;
        for (int f = 0; f < 3; ++f) Frame();
    }
    ClickPath(gPathWindow.timing);  // the total shown
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_EQ(gPath.revision, revision + 1);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(gPath.path.nodes[i].seconds, seconds[i]);
        EXPECT_EQ(gPath.path.nodes[i].hold, seconds[3 - i]);
    }
    EXPECT_EQ(gPath.path.options.totalSeconds, 7.3f);
    EXPECT_EQ(gPath.path.options.easeIn, 0.35f);
}

// "Level" is the settings file's LevelPlayback, for the load window's
// playback: it is saved as soon as it changes.
TEST_F(PathWindowTest, LevelIsASettingSaved) {
    Start();
    ShowPathWindow();
    ASSERT_FALSE(gSettings.LevelPlayback);
    ClickPath(gPathWindow.level);
    EXPECT_TRUE(gSettings.LevelPlayback);
    EXPECT_NE(game_.ReadSettingsFile().find("LevelPlayback=1"), std::string::npos);
}

// The window's binding buttons open the prompt over the window, and the key
// pressed becomes the binding, shown on the button.
TEST_F(PathWindowTest, KeyButtonsRebindThePathKeys) {
    Start();
    ShowPathWindow();
    ClickPath(gPathWindow.keys[1]);
    ASSERT_TRUE(gPanels.promptActive);
    EXPECT_TRUE(gPanels.promptFromPath);
    Frame();
    Tap(vk::N);
    Frame();
    EXPECT_FALSE(gPanels.promptActive);
    EXPECT_EQ(gSettings.PathNode, vk::N);
    EXPECT_STREQ(gPathWindow.keys[1]->text, "N");
    Tap(vk::N);
    EXPECT_EQ(gPath.path.nodes.size(), 1u);
}

// While the name is typed the keys type, and neither fly nor add nodes.
TEST_F(PathWindowTest, TypingANameFliesNothing) {
    Start();
    ShowPathWindow();
    ClickPath(gPathWindow.name);
    ASSERT_TRUE(gPathWindow.name->focused);
    gPathWindow.name->SetText("");
    const Vector3 before = HostPose().Row(3);
    for (const int key : {vk::I, vk::Num3, vk::K}) Tap(key);
    EXPECT_STREQ(gPathWindow.name->GetText(), "i3k");
    EXPECT_TRUE(gPath.path.nodes.empty());
    EXPECT_TRUE(Near(HostPose().Row(3), before, 0));
}

// The take key starts and ends a take, as the window's button does.
TEST_F(PathWindowTest, TakeKeyAndButtonRecord) {
    Start();
    ShowPathWindow();
    Tap(vk::Insert);
    EXPECT_TRUE(gTake.recording);
    EXPECT_STREQ(gPathWindow.record->text, "End take");
    EXPECT_EQ(gPathWindow.useTake->renderState, 0);
    for (int i = 0; i < 20; ++i) {
        gCamera.position[0] += 0.5f;
        Frame();
    }
    ClickPath(gPathWindow.record);
    EXPECT_FALSE(gTake.recording);
    EXPECT_STREQ(gPathWindow.record->text, "Record");
    EXPECT_EQ(gPathWindow.useTake->renderState, 1);
    EXPECT_EQ(gTake.keys.size(), static_cast<size_t>((HostNow() - gTake.startMs) * 30 / 1000 + 1));
}

// 200 nodes drawn over the world in front of the camera, the path window and
// both animation windows' list: the frame stays within the queue, the cursor
// last; the path is drawn under the windows, and not while the settings
// screen covers it.
TEST_F(PathWindowTest, TwoHundredNodesStayWithinTheQueue) {
    Start();
    for (int i = 0; i < 200; ++i) {
        PutCamera(static_cast<float>(i % 20) - 10, 40 + static_cast<float>(i / 20) * 4, 10 + static_cast<float>(i % 3),
                  0, 0, static_cast<float>(i * 7));
        DropNode();
    }
    PutCamera(0, 0, 12, 0, 0, 0);
    ShowAnimationWindows();
    Frame();
    const size_t withoutPath = hostsim::LastFrameCommands().size();
    ShowPathWindow();
    Frame();
    const auto& commands = hostsim::LastFrameCommands();
    EXPECT_LT(commands.size(), static_cast<size_t>(kDrawQueueCapacity));
    EXPECT_EQ(commands.back().vertices[0].x, ToScreenX(gCursor.x));
    // The path comes first, in triangle lists, under every window.
    constexpr uint8_t kTriangleList = 3;
    size_t pathCommands = 0;
    while (pathCommands < commands.size() && commands[pathCommands].primitiveType == kTriangleList) ++pathCommands;
    EXPECT_GT(pathCommands, 10u);
    for (size_t i = pathCommands; i < commands.size(); ++i) EXPECT_NE(commands[i].primitiveType, kTriangleList) << i;
    EXPECT_GT(commands.size(), withoutPath + pathCommands);
    ShowSettings();
    Frame();
    EXPECT_LT(hostsim::LastFrameCommands().size(), static_cast<size_t>(kDrawQueueCapacity));
    EXPECT_FALSE(IsTypingInPathWindow());
}

// ---------------------------------------------------------------------------
// Saving and opening
// ---------------------------------------------------------------------------

class PathFilesTest : public PathWindowTest {
protected:
    void SetUp() override {
        PathWindowTest::SetUp();
        Start();
        FlyAndDropFourNodes();
    }
    void TearDown() override {
        os::port::FailFileWrites(0);
        chmod(Folder().c_str(), 0755);
        PathWindowTest::TearDown();
    }
    fs::path Folder() const { return game_.Path() / "CLEO" / "Pelorix"; }
    static std::string ResolvedBytes(const std::string& name) {
        pxr::File file;
        file.tracks.push_back(gPath.resolved.track);
        file.tracks.back().name = name;
        return pxr::Write(file);
    }
};

// "path1" is offered; Save writes the track pxr validates and the path file
// that reads back as the same path; the load window lists the new file.
TEST_F(PathFilesTest, SaveWritesTheTrackAndThePathFile) {
    ShowAnimationWindows();
    ShowPathWindow();
    EXPECT_STREQ(gPathWindow.name->GetText(), "path1");
    ClickPath(gPathWindow.save);
    const std::string bytes = ReadBytes(AnimationFile("path1.pxr"));
    const pxr::ParsedFile parsed = pxr::Parse(bytes);
    ASSERT_TRUE(parsed.layoutErrors.empty());
    for (const pxr::Finding& f : pxr::CheckContent(parsed)) EXPECT_TRUE(f.IsWarning()) << f.message;
    EXPECT_TRUE(bytes == ResolvedBytes("path1")) << bytes.size() << " bytes, resolved " << ResolvedBytes("path1").size();

    const pxr::PathFileRead read = pxr::ReadPathFile(ReadBytes(AnimationFile("path1.pxrpath")));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.path.nodes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::memcmp(&read.path.nodes[i], &gPath.path.nodes[i], sizeof(pxr::PathNode)), 0) << i;
    }
    EXPECT_TRUE(pxr::Write({{pxr::ResolvePath(read.path).track}, {}}) == pxr::Write({{pxr::ResolvePath(gPath.path).track}, {}}));

    bool listed = false;
    for (int i = 0; i < gPanels.fileList->rowCount; ++i) listed |= std::string(gPanels.fileList->rows[i]) == "path1.pxr";
    EXPECT_TRUE(listed);
    EXPECT_EQ(fs::directory_iterator(Folder())->path().extension() == ".tmp", false);
}

// A file by that name is replaced only after a second press.
TEST_F(PathFilesTest, ReplacingAFileTakesASecondPress) {
    SaveAs("take");
    const std::string first = ReadBytes(AnimationFile("take.pxr"));
    PutCamera(40, 40, 20, 0, 0, 90);
    DropNode();
    ClickPath(gPathWindow.save);
    EXPECT_TRUE(ReadBytes(AnimationFile("take.pxr")) == first);
    EXPECT_STREQ(gPathWindow.save->text, "Replace?");
    ClickPath(gPathWindow.save);
    EXPECT_TRUE(ReadBytes(AnimationFile("take.pxr")) == ResolvedBytes("take"));
    EXPECT_STREQ(gPathWindow.save->text, "Save");
    // A path file alone by that name asks too.
    fs::remove(AnimationFile("take.pxr"));
    const std::string pathFile = ReadBytes(AnimationFile("take.pxrpath"));
    PutCamera(60, 10, 20, 0, 0, 45);
    DropNode();
    ClickPath(gPathWindow.save);
    EXPECT_FALSE(fs::exists(AnimationFile("take.pxr")));
    EXPECT_TRUE(ReadBytes(AnimationFile("take.pxrpath")) == pathFile);
    EXPECT_STREQ(gPathWindow.save->text, "Replace?");
}

// A read-only folder or a full disk leaves the old file whole, no temporary
// file behind, and one line that says so.
TEST_F(PathFilesTest, FailedWriteKeepsTheOldFile) {
    for (const bool fullDisk : {false, true}) {
        SCOPED_TRACE(fullDisk ? "full disk" : "read-only folder");
        const std::string name = fullDisk ? "full" : "kept";
        SaveAs(name.c_str());
        const std::string before = ReadBytes(AnimationFile(name + ".pxr"));
        PutCamera(static_cast<float>(50 + fullDisk), 40, 20, 0, 0, 90);
        DropNode();
        if (fullDisk)
            os::port::FailFileWrites(ENOSPC);
        else
            chmod(Folder().c_str(), 0555);
        ClickPath(gPathWindow.save);
        ClickPath(gPathWindow.save);  // "Replace?"
        os::port::FailFileWrites(0);
        chmod(Folder().c_str(), 0755);
        EXPECT_TRUE(ReadBytes(AnimationFile(name + ".pxr")) == before);
        EXPECT_EQ(gPath.message.find("Could not write " + name + ".pxr"), 0u) << gPath.message;
        EXPECT_FALSE(fs::exists(AnimationFile(name + ".pxr.tmp")));
    }
}

// Open brings a saved path back as it was, and a damaged path file as far as
// it reads, saying what it skipped.
TEST_F(PathFilesTest, OpenBringsThePathBack) {
    SaveAs("back");
    const std::vector<pxr::PathNode> saved = gPath.path.nodes;
    std::string damaged = ReadBytes(AnimationFile("back.pxrpath"));
    damaged.insert(damaged.find("node"), "node 1 2 three\n");
    std::ofstream(AnimationFile("damaged.pxrpath"), std::ios::binary) << damaged;
    ClickPath(gPathWindow.clear);
    ClickPath(gPathWindow.clear);
    ASSERT_TRUE(gPath.path.nodes.empty());

    for (const char* file : {"back.pxrpath", "damaged.pxrpath"}) {
        SCOPED_TRACE(file);
        ClickPath(gPathWindow.open);
        ASSERT_TRUE(gPathWindow.filesShown);
        const GUIList* list = gPathWindow.list;
        int row = -1;
        for (int i = 0; i < list->rowCount; ++i)
            if (std::string(list->rows[i]) == file) row = i;
        ASSERT_GE(row, 0);
        gPathWindow.list->selected = row;
        ClickPath(gPathWindow.openFile);
        EXPECT_FALSE(gPathWindow.filesShown);
        for (int i = 0; i < 3; ++i) Frame();  // shown in the widgets, and not changed by them
        ASSERT_EQ(gPath.path.nodes.size(), saved.size());
        for (size_t i = 0; i < saved.size(); ++i)
            EXPECT_EQ(std::memcmp(&gPath.path.nodes[i], &saved[i], sizeof(pxr::PathNode)), 0) << i;
    }
    EXPECT_NE(gPath.message.find("line"), std::string::npos) << gPath.message;
}

// With the take chosen, Save writes the take's track alone: it has no nodes.
TEST_F(PathFilesTest, TakeSavesAsATrack) {
    Tap(vk::Insert);
    for (int i = 0; i < 20; ++i) {
        gCamera.position[1] += 0.5f;
        Frame();
    }
    Tap(vk::Insert);
    ShowPathWindow();
    ClickPath(gPathWindow.useTake);
    SaveAs("flown");
    const pxr::Track* take = TakeTrackNow();
    ASSERT_NE(take, nullptr);
    pxr::File expected;
    expected.tracks.push_back(*take);
    expected.tracks.back().name = "flown";
    EXPECT_TRUE(ReadBytes(AnimationFile("flown.pxr")) == pxr::Write(expected));
    EXPECT_FALSE(fs::exists(AnimationFile("flown.pxrpath")));
    EXPECT_EQ(gPath.message, "Saved the take as flown.pxr");
}

// A track opened as a path plays as the load window would play it from here.
TEST_F(PathFilesTest, TrackOpensAsAPathFromTheCamera) {
    ShowPathWindow();
    ClickPath(gPathWindow.open);
    const GUIList* list = gPathWindow.list;
    int row = -1;
    for (int i = 0; i < list->rowCount; ++i)
        if (std::string(list->rows[i]) == "demo.pxr") row = i;
    ASSERT_GE(row, 0);
    gPathWindow.list->selected = row;
    ClickPath(gPathWindow.openFile);
    EXPECT_GE(gPath.path.nodes.size(), 2u);
    EXPECT_TRUE(ResolvedPathNow().ok) << gPath.resolved.error;
    EXPECT_STREQ(gPathWindow.name->GetText(), "demo");
}

// ---------------------------------------------------------------------------
// Takes
// ---------------------------------------------------------------------------

// A take of a steady flight (straight ahead and up while the view pitches at
// an even rate) replays it: at the same time after Play as after the press
// that began it, the same pose.
TEST_F(PathWindowTest, TakeReplaysTheFlight) {
    Start();
    gSettings.UseMouse = false;
    gSettings.Acceleration = gSettings.UpDown_Acceleration = gSettings.Mouse_Acceleration = 1e6f;
    gSettings.Mouse_Speed = 20;
    gCamera.angles[2] = 30;  // heading away from the world's axes
    Hold(vk::I);
    Hold(vk::NumPlus);
    Hold(vk::Num8);
    Frame();
    Frame();  // at full speed and turning at full rate
    Hold(vk::Insert);
    Frame();
    const uint32_t begin = HostNow();
    Release(vk::Insert);
    std::vector<std::pair<uint32_t, Matrix>> flown{{0, HostPose()}};
    for (int i = 0; i < 90; ++i) {
        Frame(i % 3 == 0 ? 17 : 16);
        flown.emplace_back(HostNow() - begin, HostPose());
    }
    Tap(vk::Insert);
    ASSERT_FALSE(gTake.recording);
    Release(vk::I);
    Release(vk::NumPlus);
    Release(vk::Num8);
    for (int i = 0; i < 30; ++i) Frame();

    ShowPathWindow();
    ClickPath(gPathWindow.useTake);
    ASSERT_TRUE(gPathPlayer.playTake);
    const uint32_t start = ClickPlay();
    for (const auto& [at, pose] : flown) {
        if (at > static_cast<uint32_t>(PathPlayLength() * 1000)) break;
        RunUntil(start + at);
        ASSERT_TRUE(MatricesNear(HostPose(), pose, 1e-4f))
            << at << " ms: " << HostPose().At(3, 0) << " " << HostPose().At(3, 1) << " " << HostPose().At(3, 2)
            << " flown " << pose.At(3, 0) << " " << pose.At(3, 1) << " " << pose.At(3, 2) << " pitch row "
            << HostPose().At(1, 2) << " vs " << pose.At(1, 2);
    }
}

TEST_F(PathWindowTest, TrimmedTakeStartsLater) {
    Start();
    Hold(vk::Insert);
    Frame();
    Release(vk::Insert);
    for (int i = 0; i < 10; ++i) {
        gCamera.position[0] += 1;
        Frame(100);
    }
    Tap(vk::Insert);
    ASSERT_EQ(gTake.keys.size(), 31u);  // 0 to 1 s, the last frame's included
    TrimTake(0.5f, 0.2f);
    const pxr::Track* track = TakeTrackNow();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->position.size(), 31u - 15 - 6);
    EXPECT_EQ(track->position.front().time, 0);
    EXPECT_NEAR(gTake.startPose.At(3, 0), gTake.keys[15].position.x, 1e-6);
}

// ---------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------

struct LayoutBox {
    float left, top, right, bottom;
};

// A window's frame and title bar in layout units.
LayoutBox BoxOf(const GUIWindow* w) {
    return {w->x - HeightToWidth(8), w->y - 50, w->x + HeightToWidth(w->width + 8), w->y + w->height + 8};
}

bool Overlap(const LayoutBox& a, const LayoutBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// At 16:9, 16:10 and 4:3 the path window lies on the screen and over neither
// animation window, where each starts: at the left of a wide screen, at the
// right of a narrow one (1024 - 4 - 0.75 * (600 + 8) = 564).
TEST_F(PathWindowTest, WindowStartsClearOfTheAnimationWindows) {
    Start();
    const struct {
        int32_t width, height;
        float x;
    } screens[] = {{1920, 1080, 12}, {1280, 800, 12}, {1024, 768, 564}, {640, 480, 564}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.width);
        *hostsim::Table().HostScreenWidth = s.width;
        *hostsim::Table().HostScreenHeight = s.height;
        hostsim::Reset();
        Frame();
        const GUIWindow* path = gPathWindow.window;
        EXPECT_FLOAT_EQ(path->x, s.x);
        EXPECT_EQ(path->y, 72);
        const LayoutBox box = BoxOf(path);
        EXPECT_GE(box.left, 0);
        EXPECT_LE(box.right, 1024);
        EXPECT_LE(box.bottom, 1024);
        EXPECT_FALSE(Overlap(box, BoxOf(gPanels.loadWindow)));
        EXPECT_FALSE(Overlap(box, BoxOf(gPanels.controlWindow)));
    }
    gPathWindow.window->x = 300;  // dragged there
    *hostsim::Table().HostScreenWidth = 1920;
    *hostsim::Table().HostScreenHeight = 1080;
    hostsim::Reset();
    Frame();
    EXPECT_EQ(gPathWindow.window->x, 300);
}

}  // namespace

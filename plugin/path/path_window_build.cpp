// Building the "Camera Path" window: its widgets at their places, in height
// units from the window's top-left corner. Two columns: the nodes, playback
// and the take on the left; the options, keys and files on the right.
#include <initializer_list>

#include "common/host_table.h"
#include "panels/panels.h"
#include "path/path_editor.h"
#include "path/path_playback.h"
#include "path/path_take.h"
#include "path/path_window.h"
#include "settings/settings.h"

// Creates, positions and tears down the one camera path window, whose state lives in a single
// global record. The build zeroes that record, makes the window, then has small helpers create
// each widget, add it to the window and hand back the pointer the record keeps. Placement compares
// the window's position with the one last set here, so a window the user dragged is left alone.
// Release stops playback, deletes the window with its elements and resets the path, the take and
// the player, so a later build starts afresh.
PathWindow gPathWindow;

namespace {

constexpr float kWidth = 600, kHeight = 880;
constexpr float kTextSize = 24;
constexpr float kButtonTextSize = 21;  // "Update" and "Delete" within their bars
constexpr float kButtonHeight = 32;
constexpr float kButtonWidth = 46;
constexpr float kCheckSize = 24;
constexpr int kTitleCentred = 1;
constexpr int kTextLeftOfBox = 0, kTextAboveBox = 1;

// The list: ten rows; a row's text is its height.
constexpr float kListX = 150, kListY = 156, kListWidth = 284, kListRows = 10, kRowHeight = 24;

// The four columns of buttons under the list, and the rows.
constexpr float kColumn[4] = {38, 112, 186, 260};
constexpr float kRowA = 312, kRowB = 356, kPlayRow = 420;
constexpr float kLeftSliderX = 150, kRightSliderX = 450;

// Where the window starts: at the left on a wide screen, where the animation
// windows lie to the right; at the right on one narrower than 16:10, where
// they start at the left, below the settings screen's keys.
constexpr float kWideX = 12, kStartY = 72;
constexpr float kRightMargin = 4;

PathWindow& W() { return gPathWindow; }

// Adds the button to the window in the record, so BuildFrame must have run first; the same holds
// for Slider and Check. Without a caption the caption's text size is passed as 0.
GUIButton* Button(const char* text, float x, float y, float width = kButtonWidth, const char* caption = nullptr,
                  void* userData = nullptr, GUIButton::Callback callback = nullptr) {
    auto* b = new GUIButton(&gPanels.gui, x, y, kButtonHeight, width, text, kButtonTextSize, caption,
                            caption != nullptr ? kTextSize : 0, userData, callback);
    W().window->AddElement(b);
    return b;
}

// A slider given `bound` is tied to that variable; with null, its value has to be carried to and
// from the path by the window's show and apply functions.
GUISlider* Slider(const char* caption, float x, float y, float min, float max, float* bound = nullptr) {
    auto* s = new GUISlider(&gPanels.gui, caption, kTextSize, x, y, min, max, bound);
    W().window->AddElement(s);
    return s;
}

GUICheck* Check(const char* text, float x, float y, bool checked, int placement = kTextAboveBox) {
    RwV2D at{x, y};
    auto* c = new GUICheck(&gPanels.gui, &at, kCheckSize, checked, text, kTextSize, placement);
    W().window->AddElement(c);
    return c;
}

void BuildFrame() {
    RwV2D position{kWideX, kStartY};
    RwV2D size{kWidth, kHeight};
    W().window = new GUIWindow(&gPanels.gui, &position, &size, reinterpret_cast<const unsigned char*>("Camera Path"),
                               kTitleCentred);
    // Recording the starting place lets the first PlacePathWindow see the window as not yet moved
    // by the user.
    W().placedX = kWideX;
    W().placedY = kStartY;
    RwV2D listAt{kListX, kListY};
    W().list = new GUIList(&gPanels.gui, &listAt, kListWidth, kListRows, kRowHeight, nullptr, 0);
    W().window->AddElement(W().list);
}

void BuildNodeButtons() {
    PathWindow& w = W();
    w.add = Button("Add", kColumn[0], kRowA);
    w.insert = Button("Insert", kColumn[1], kRowA);
    w.update = Button("Update", kColumn[2], kRowA);
    w.remove = Button("Delete", kColumn[3], kRowA);
    w.up = Button("Up", kColumn[0], kRowB);
    w.down = Button("Down", kColumn[1], kRowB);
    w.goTo = Button("Go to", kColumn[2], kRowB);
    w.clear = Button("Clear", kColumn[3], kRowB);
    // These two take the exact places of Insert and Update, so only one of the two sets may be
    // shown at a time. They start switched off, in step with `filesShown` being false after the
    // build.
    w.openFile = Button("Open", kColumn[1], kRowA);
    w.back = Button("Back", kColumn[2], kRowA);
    w.openFile->renderState = 0;
    w.back->renderState = 0;
}

void BuildPlayback() {
    PathWindow& w = W();
    w.play = Button("Play", kColumn[0], kPlayRow);
    w.stop = Button("Stop", kColumn[1], kPlayRow);
    w.record = Button("Record", kColumn[2], kPlayRow);
    w.loop = Check("Loop", kColumn[3] + 8, kPlayRow, gPathPlayer.loop);
    // The range is 0 to 0 for now, as it is for both trims, because no length is known while
    // building.
    w.time = Slider("Time, s", kLeftSliderX, 500, 0, 0);
    w.countdown = Slider("Countdown, s", kLeftSliderX, 590, 0, kMostCountdownSeconds, &gPathPlayer.countdownSeconds);
    w.useTake = Check("Play and save the take", 280, 660, gPathPlayer.playTake, kTextLeftOfBox);
    w.trimStart = Slider("Trim start, s", kLeftSliderX, 735, 0, 0);
    w.trimEnd = Slider("Trim end, s", kLeftSliderX, 815, 0, 0);
}

void BuildOptions() {
    PathWindow& w = W();
    w.timing = Button("Segments", kRightSliderX, 46, 100, "Timing");
    // Both sliders stand at the same place, one for each way of timing, with ranges of 60 and 600
    // seconds; only one of them should be visible.
    w.each = Slider("Seconds, each segment", kRightSliderX, 128, 0, 60);
    w.total = Slider("Seconds in all, even speed", kRightSliderX, 128, 0, 600);
    w.nodeSeconds = Slider(w.nodeSecondsCaption, kRightSliderX, 212, 0, 60);
    w.hold = Slider(w.holdCaption, kRightSliderX, 296, 0, 60);
    w.easeIn = Slider("Ease in, s", kRightSliderX, 380, 0, 20);
    w.easeOut = Slider("Ease out, s", kRightSliderX, 464, 0, 20);
    w.smooth = Check("Smooth", 350, 548, true);
    w.shortTurns = Check("Short turns", 455, 548, true);
    w.level = Check("Level", 560, 548, gSettings.LevelPlayback);
}

void BuildKeysAndFiles() {
    PathWindow& w = W();
    const struct {
        const char* caption;
        KeyCode* key;
        float x;
    } keys[kPathKeyCount] = {{"Window", &gSettings.PathGUI, 370},
                             {"Node", &gSettings.PathNode, 450},
                             {"Take", &gSettings.PathRecord, 530}};
    // The setting's address goes along as user data, which is how one callback can tell which key
    // to rebind. With the default code 97 the button reads "Num 1", since 97 - 96 = 1.
    for (int i = 0; i < kPathKeyCount; ++i)
        w.keys[i] = Button(GetKeyLegend(*keys[i].key), keys[i].x, 632, kButtonWidth, keys[i].caption, keys[i].key,
                           StartPathKeyBinding);
    w.name = new GUITextField(&gPanels.gui, kRightSliderX, 702, 260, 30, "path1", 40, 1);
    w.window->AddElement(w.name);
    w.save = Button("Save", 400, 752, 70);
    w.open = Button("Open", 500, 752, 70);
}

}  // namespace

void BuildPathWindow() {
    PathWindow& w = W();
    // This drops the old pointers without deleting anything, so an earlier window must go through
    // ReleasePathWindow first.
    w = {};
    // Zero would mean the first node, so -1 stands for nothing shown or selected yet.
    w.shownNode = w.shownSelection = w.rowsSelected = -1;
    BuildFrame();
    BuildNodeButtons();
    BuildPlayback();
    BuildOptions();
    BuildKeysAndFiles();
    // Shown with its key (PanelState::pathShown), as the animation windows are.
}

void PlacePathWindow() {
    PathWindow& w = W();
    if (w.window == nullptr) return;  // not built yet
    // Exact float comparison works here because the recorded values are copies of the window's
    // own.
    if (w.window->x != w.placedX || w.window->y != w.placedY) return;  // moved by the user
    const HostTable& host = Host();
    // Cross-multiplying avoids rounding, and 64 bits avoid overflow. 1280x1024 gives 12800 <
    // 16384, so narrow; 1680x1050 gives 16800 on both sides, so exactly 16:10 counts as wide.
    const bool narrow = int64_t{*host.HostScreenWidth} * 10 < int64_t{*host.HostScreenHeight} * 16;
    const float frame = HeightToWidth(8);
    // Horizontal positions run to 1024 whatever the screen's shape, so the width, held in height
    // units, is converted before it is subtracted from the right edge.
    w.window->x = narrow ? 1024 - kRightMargin - frame - HeightToWidth(kWidth) : kWideX;
    w.window->y = kStartY;
    w.placedX = w.window->x;
    w.placedY = w.window->y;
}

void ReleasePathWindow() {
    // Playback stops first, while the path and the take it may be using still exist.
    StopPathPlayback();
    if (gPathWindow.window != nullptr) DeleteWindowWithElements(gPathWindow.window);
    // Clearing the record leaves no dangling widget pointers, and the null window makes
    // PlacePathWindow return early and a second release skip the delete.
    gPathWindow = {};
    gPath = {};
    gTake = {};
    gPathPlayer.state = PathPlayState::kStopped;
    gPathPlayer.playback.reset();
    // Resets the entire player, so the loop, countdown and take choices return to their initial
    // values along with the playback state.
    gPathPlayer = {};
    ForgetPathKeyPresses();
}

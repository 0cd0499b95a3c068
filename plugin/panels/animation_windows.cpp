// The animation windows: choose a file, choose one of its tracks, control the
// playback of that track.
#include "animation/playback.h"
#include "common/host_table.h"
#include "panels/panels.h"
#include "path/path_window.h"

namespace {

void Show(GUIElement* element, bool shown) { element->renderState = shown ? 1 : 0; }

// The track list and its buttons, or the file list and its one.
void ShowTrackButtons(bool tracks) {
    Show(gPanels.openButton, !tracks);
    Show(gPanels.loadButton, tracks);
    Show(gPanels.loadBackButton, tracks);
}

bool HasSelectedRow(const GUIList* list) { return list->selected >= 0 && list->selected < list->rowCount; }

// An empty file list says where the files go, in its first row, small enough
// to fit the box. It is drawn over the list, not added to it: nothing to open.
constexpr const char* kNoFilesHint = "Put .pxr files in CLEO\\Pelorix";
constexpr float kHintSize = 14;
constexpr float kHintIndent = 4;  // height units from the box's left edge

void DrawNoFilesHint() {
    const GUIList* list = gPanels.fileList;
    const GUIWindow* window = gPanels.loadWindow;
    if (list->rowCount != 0) return;
    const float left = window->x + HeightToWidth(list->x) - HeightToWidth(list->width) / 2 + HeightToWidth(kHintIndent);
    const float top = window->y + list->y - list->rowHeight * list->visibleRows / 2;
    DrawString(kNoFilesHint, gPanels.gui.font, left, top + list->rowHeight / 2, kHintSize, 180, 180, 180, 255, 0);
}

// The windows' place in the layout covers the settings screen's check box and
// logo on a screen narrower than 16:10; there they start at the left instead,
// below the key buttons. A window the user moved stays where it was put.
constexpr float kWideStartX = 700, kWideStartY = 600;
constexpr float kNarrowStartX = 280, kNarrowStartY = 680;

void PlaceWindow(GUIWindow* window, bool narrow) {
    const bool atWide = window->x == kWideStartX && window->y == kWideStartY;
    const bool atNarrow = window->x == kNarrowStartX && window->y == kNarrowStartY;
    if (!atWide && !atNarrow) return;
    window->x = narrow ? kNarrowStartX : kWideStartX;
    window->y = narrow ? kNarrowStartY : kWideStartY;
}

// The playback ends with the window that controls it; the progress slider
// lets go of it so that nothing writes through a stale binding.
void EndPlayback() {
    delete gPlayback;
    gPlayback = nullptr;
    gPanels.progressSlider->boundValue = nullptr;
}

// ---------------------------------------------------------------------------
// 1: file list
// ---------------------------------------------------------------------------

void OpenSelectedFile() {
    PanelState& p = gPanels;
    GUIList* list = p.fileList;
    if (!p.openButton->clicked || !HasSelectedRow(list)) return;
    p.animState = kAnimStateTracks;
    p.animation = LoadAnimation(list->rows[list->selected]);
    list->Reset();
    const int tracks = p.animation == nullptr ? 0 : p.animation->trackCount;
    for (int i = 0; i < tracks; ++i) list->AddRow(p.animation->tracks[i].name);
    list->selected = 0;  // the first track, ready to load
    ShowTrackButtons(true);
}

// ---------------------------------------------------------------------------
// 2: track list
// ---------------------------------------------------------------------------

void LoadSelectedTrack() {
    PanelState& p = gPanels;
    const int track = p.fileList->selected;
    if (!p.loadButton->clicked || p.animation == nullptr || track < 0 || track >= p.animation->trackCount) return;
    p.animState = kAnimStateControl;
    Show(p.loadWindow, false);
    Show(p.controlWindow, true);
    delete gPlayback;  // there is none in this state; never two
    gPlayback = new AnimationPlayback(p.animation, track);
    gPlayback->paused = 1;
    p.playButton->SetText("Play");
    // The new playback starts at 0: the knob goes there with it, or its next
    // Process would write where the last playback was scrubbed to.
    p.progressSlider->boundValue = &gPlayback->progress;
    p.progressSlider->SetValue(gPlayback->progress);
}

void BackToFiles() {
    if (!gPanels.loadBackButton->clicked) return;
    ShowFileList();
}

// ---------------------------------------------------------------------------
// 3: playback control
// ---------------------------------------------------------------------------

void ControlPlayback() {
    PanelState& p = gPanels;
    AnimationPlayback* playback = gPlayback;
    if (playback != nullptr && p.playButton->clicked) {
        if (playback->paused) {
            p.playButton->SetText("Pause");
            playback->paused = 0;
        } else {
            p.playButton->SetText("Play");
            playback->paused = 1;
        }
    }
    if (playback != nullptr && p.stopButton->clicked) {
        p.playButton->SetText("Play");
        playback->paused = 1;
        p.progressSlider->SetValue(0);  // the binding rewinds the playback
    }
    if (p.controlBackButton->clicked) {
        p.animState = kAnimStateTracks;
        Show(p.controlWindow, false);
        Show(p.loadWindow, true);
        EndPlayback();
    }
}

}  // namespace

void ShowFileList() {
    PanelState& p = gPanels;
    if (p.fileList == nullptr) return;  // not built yet
    p.fileList->Reset();
    FillFileList(p.fileList);
    p.animState = kAnimStateFiles;
    FreeAnimation(p.animation);
    p.animation = nullptr;
    ShowTrackButtons(false);
    // From the control window too (a host reset there): it goes with its playback.
    if (gPlayback != nullptr) EndPlayback();
    Show(p.controlWindow, false);
    Show(p.loadWindow, true);
}

void PlaceAnimationWindows() {
    PanelState& p = gPanels;
    if (p.loadWindow == nullptr) return;  // not built yet
    const HostTable& host = Host();
    const bool narrow = int64_t{*host.HostScreenWidth} * 10 < int64_t{*host.HostScreenHeight} * 16;
    PlaceWindow(p.loadWindow, narrow);
    PlaceWindow(p.controlWindow, narrow);
    PlacePathWindow();
}

void ProcessAnimationWindows() {
    PanelState& p = gPanels;
    switch (p.animState) {
        case kAnimStateFiles:
            p.loadWindow->Process();
            OpenSelectedFile();
            p.loadWindow->Render();
            DrawNoFilesHint();
            break;
        case kAnimStateTracks:
            p.loadWindow->Process();
            LoadSelectedTrack();
            BackToFiles();
            p.loadWindow->Render();
            break;
        case kAnimStateControl:
            p.controlWindow->Process();
            ControlPlayback();
            p.controlWindow->Render();
            break;
        default: break;  // before the first host reset
    }
}

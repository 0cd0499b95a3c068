// The animation windows: choose a file, choose one of its tracks, control the
// playback of that track.
#include "animation/playback.h"
#include "panels/panels.h"

namespace {

void Show(GUIElement* element, bool shown) { element->renderState = shown ? 1 : 0; }

// The track list and its buttons, or the file list and its one.
void ShowTrackButtons(bool tracks) {
    Show(gPanels.openButton, !tracks);
    Show(gPanels.loadButton, tracks);
    Show(gPanels.loadBackButton, tracks);
}

bool HasSelectedRow(const GUIList* list) { return list->selected >= 0 && list->selected < list->rowCount; }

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

void ProcessAnimationWindows() {
    PanelState& p = gPanels;
    switch (p.animState) {
        case kAnimStateFiles:
            p.loadWindow->Process();
            OpenSelectedFile();
            p.loadWindow->Render();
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

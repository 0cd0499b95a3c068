// The options that shape the path, and the selected node's seconds and
// hold, between the model and the window's widgets.
#include <cstdio>

#include "path/path_editor.h"
#include "path/path_widgets.h"
#include "path/path_window.h"
#include "settings/settings.h"

namespace {

bool BySegment() { return gPath.path.options.timing == pxr::PathTiming::kBySegment; }

// Null when nothing is selected or the index lies past the end. The pointer goes into the nodes
// vector, so it holds only until nodes are added or removed.
pxr::PathNode* SelectedNode() {
    if (gPath.selected < 0 || gPath.selected >= static_cast<int>(gPath.path.nodes.size())) return nullptr;
    return &gPath.path.nodes[gPath.selected];
}

void ShowNodeWidgets() {
    PathWindow& w = gPathWindow;
    const pxr::PathNode* node = SelectedNode();
    Show(w.nodeSeconds, node != nullptr && BySegment());
    Show(w.hold, node != nullptr);
    if (node == nullptr) return;
    // The captions are rewritten only when the selection moves to another index; index 0 reads as
    // "Node 1".
    if (w.shownNode != gPath.selected) {
        std::snprintf(w.nodeSecondsCaption, sizeof w.nodeSecondsCaption, "Node %d: seconds to the next",
                      gPath.selected + 1);
        std::snprintf(w.holdCaption, sizeof w.holdCaption, "Node %d: hold, s", gPath.selected + 1);
        w.shownNode = gPath.selected;
    }
    ShowInSlider(w.nodeSeconds, w.shownNodeSeconds, node->seconds);
    ShowInSlider(w.hold, w.shownHold, node->hold);
}

void ApplyTiming() {
    PathWindow& w = gPathWindow;
    pxr::PathOptions& o = gPath.path.options;
    if (w.timing->clicked) {
        o.timing = BySegment() ? pxr::PathTiming::kEvenSpeed : pxr::PathTiming::kBySegment;
        PathEdited();
    }
    // Moving this slider overwrites the seconds of every node: with 2, 5 and 3 s, setting it to 4
    // leaves 4, 4 and 4. segmentSeconds keeps the value for the slider to show.
    if (SliderMoved(w.each, w.shownEach)) {
        gPath.segmentSeconds = w.each->value;
        for (pxr::PathNode& node : gPath.path.nodes) node.seconds = gPath.segmentSeconds;
        PathEdited();
    }
    if (SliderMoved(w.total, w.shownTotal)) {
        o.totalSeconds = w.total->value;
        PathEdited();
    }
}

// Edits are found by comparing each slider with what was last shown in it, not with the node. A
// selection that changed after the widgets were filled therefore does not copy the old node's
// seconds or hold into the new one.
void ApplyNode() {
    PathWindow& w = gPathWindow;
    pxr::PathNode* node = SelectedNode();
    if (node == nullptr) return;
    if (SliderMoved(w.nodeSeconds, w.shownNodeSeconds)) {
        node->seconds = w.nodeSeconds->value;
        PathEdited();
    }
    if (SliderMoved(w.hold, w.shownHold)) {
        node->hold = w.hold->value;
        PathEdited();
    }
}

void ApplyCheck(GUICheck* check, bool& option) {
    if (!check->changed) return;
    option = check->checked != 0;
    PathEdited();
}

void ApplyShape() {
    PathWindow& w = gPathWindow;
    pxr::PathOptions& o = gPath.path.options;
    if (SliderMoved(w.easeIn, w.shownEaseIn)) {
        o.easeIn = w.easeIn->value;
        PathEdited();
    }
    if (SliderMoved(w.easeOut, w.shownEaseOut)) {
        o.easeOut = w.easeOut->value;
        PathEdited();
    }
    ApplyCheck(w.smooth, o.smooth);
    ApplyCheck(w.shortTurns, o.shortTurns);
}

// A setting of the settings file like the others: saved when it changes.
void ApplyLevel() {
    // PathEdited is not called here, because nothing in the path changes.
    const GUICheck* level = gPathWindow.level;
    if (!level->changed) return;
    gSettings.LevelPlayback = level->checked != 0;
    SaveSettings();
}

}  // namespace

void ShowOptionsInWidgets() {
    PathWindow& w = gPathWindow;
    const pxr::PathOptions& o = gPath.path.options;
    SetButtonText(w.timing, BySegment() ? "Segments" : "Even speed");
    // One of the two sliders is visible at a time, but both are filled below, so switching the
    // timing shows a current value.
    Show(w.each, BySegment());
    Show(w.total, !BySegment());
    ShowInSlider(w.each, w.shownEach, gPath.segmentSeconds);
    ShowInSlider(w.total, w.shownTotal, o.totalSeconds);
    ShowInSlider(w.easeIn, w.shownEaseIn, o.easeIn);
    ShowInSlider(w.easeOut, w.shownEaseOut, o.easeOut);
    w.smooth->checked = o.smooth;
    w.shortTurns->checked = o.shortTurns;
    w.level->checked = gSettings.LevelPlayback;
    ShowNodeWidgets();
}

void ApplyOptionWidgets() {
    // Timing goes before the node: if both sliders moved in one frame, all nodes get the common
    // seconds first and the selected node then gets its own.
    ApplyTiming();
    ApplyNode();
    ApplyShape();
    ApplyLevel();
}

// The buttons under the node list. "Clear" asks once: its text turns into
// the question, and only the next press clears; any other button takes the
// question back.
#include <initializer_list>

#include "path/path_editor.h"
#include "path/path_widgets.h"
#include "path/path_window.h"

namespace {

constexpr const char* kClearText = "Clear";
constexpr const char* kClearAsk = "Sure?";

void Ask(bool ask) {
    PathWindow& w = gPathWindow;
    if (w.clearAsked == ask) return;
    w.clearAsked = ask;
    SetButtonText(w.clear, ask ? kClearAsk : kClearText);
}

void ApplyClear() {
    if (!gPathWindow.clear->clicked) return;
    if (!gPathWindow.clearAsked) return Ask(true);
    Ask(false);
    ClearPath();
}

bool AnyOtherClicked() {
    const PathWindow& w = gPathWindow;
    for (const GUIButton* b : {w.add, w.insert, w.update, w.remove, w.up, w.down, w.goTo, w.play, w.save, w.open})
        if (b->clicked) return true;
    return false;
}

}  // namespace

void ApplyNodeButtons() {
    const PathWindow& w = gPathWindow;
    if (w.filesShown) return;
    if (AnyOtherClicked()) Ask(false);
    if (w.add->clicked) AddPathNode();
    if (w.insert->clicked) InsertPathNode();
    if (w.update->clicked) UpdatePathNode();
    if (w.remove->clicked) DeletePathNode();
    if (w.up->clicked) MovePathNode(-1);
    if (w.down->clicked) MovePathNode(1);
    if (w.goTo->clicked) GoToPathNode();
    ApplyClear();
}

// One frame of the "Camera Path" window: what the model holds into the
// widgets, the window's Process, the user's edits back into the model, the
// widgets again (an edit shows in the frame it was made), then the drawing
// and the window's two lines of text.
#include <cstdio>
#include <string>

#include "common/number_text.h"
#include "panels/panels.h"
#include "path/path_drawing.h"
#include "path/path_editor.h"
#include "path/path_playback.h"
#include "path/path_take.h"
#include "path/path_window.h"

namespace {

constexpr float kLineSize = 22;
constexpr float kLineIndent = 8;  // height units from the window's left edge
constexpr float kSummaryY = 18;   // above the list
constexpr float kMessageY = 862;  // under the last widgets
constexpr RwRGBA kSummaryColour{255, 255, 255, 255};
constexpr RwRGBA kMessageColour{255, 210, 120, 255};

constexpr float kCountdownSize = 160;

// Commands the views after the path's drawing may take (this window with its
// rows and lines, the animation windows with a full list, the cursor): the
// drawing leaves them free.
constexpr int kCommandsOfTheViews = 800;

void ShowModel() {
    ShowOptionsInWidgets();
    ShowPlaybackInWidgets();
    ShowFileWidgets();
    RefreshNodeList();
}

void ApplyEdits() {
    TakeListSelection();
    ApplyNodeButtons();
    ApplyPlaybackWidgets();
    ApplyOptionWidgets();
    ApplyFileWidgets();
}

void DrawLine(const std::string& text, float y, RwRGBA colour) {
    const GUIWindow* window = gPathWindow.window;
    DrawString(text.c_str(), gPanels.gui.font, window->x + HeightToWidth(kLineIndent), window->y + y, kLineSize,
               colour.r, colour.g, colour.b, colour.a, 0);
}

// "12 nodes, 14.25 s" over the list, or what the files are.
std::string Summary() {
    if (gPathWindow.filesShown) return "Path files and animation files";
    std::string text = std::to_string(gPath.path.nodes.size()) + (gPath.path.nodes.size() == 1 ? " node" : " nodes");
    const pxr::ResolvedPath& resolved = ResolvedPathNow();
    if (resolved.ok && !resolved.track.rotation.empty()) {
        char seconds[24];
        WriteFloatFixed2(static_cast<float>(pxr::PlaybackMs(resolved.track.rotation.back().time) / 1000), seconds,
                         sizeof seconds);
        text += std::string(", ") + seconds + " s";
    }
    return text;
}

// The last thing done, else why the path does not resolve.
std::string Message() {
    if (!gPath.message.empty()) return gPath.message;
    const pxr::ResolvedPath& resolved = ResolvedPathNow();
    return resolved.ok || gPath.path.nodes.empty() ? std::string() : resolved.error;
}

bool IsTyping(const GUISlider* slider) { return slider->valueField != nullptr && slider->valueField->focused != 0; }

}  // namespace

void ProcessPathWindow() {
    PathWindow& w = gPathWindow;
    if (gPanels.promptActive && gPanels.promptFromPath) {
        RunKeyBindingPrompt();
        return;
    }
    ShowModel();
    w.window->Process();
    ApplyEdits();
    ShowModel();
    w.window->Render();
    DrawLine(Summary(), kSummaryY, kSummaryColour);
    DrawLine(Message(), kMessageY, kMessageColour);
}

bool IsTypingInPathWindow() {
    const PathWindow& w = gPathWindow;
    if (w.window == nullptr || !gPanels.pathShown || gPanels.settingsShown) return false;
    if (w.name->focused) return true;
    for (const GUISlider* s : {w.time, w.countdown, w.trimStart, w.trimEnd, w.each, w.total, w.nodeSeconds, w.hold,
                               w.easeIn, w.easeOut})
        if (s->renderState != 0 && IsTyping(s)) return true;
    return false;
}

void DrawPathOverWorld() {
    const PanelState& p = gPanels;
    if (!p.pathShown || p.settingsShown || PathPlaybackOwnsCamera() || gPathWindow.window == nullptr) return;
    ResolvedPathNow();
    PathWindow& w = gPathWindow;
    if (w.curveRevision != gPath.revision + 1) {
        w.curve.Prepare(gPath.worldCurve.data(), gPath.worldCurve.size());
        w.curveRevision = gPath.revision + 1;
    }
    PathDrawing drawing;
    drawing.curve = &w.curve;
    drawing.nodes = gPath.path.nodes.data();
    drawing.nodeCount = gPath.path.nodes.size();
    drawing.selected = gPath.selected;
    drawing.font = p.gui.font;
    drawing.keepFree = kCommandsOfTheViews;
    DrawPathInWorld(drawing);
}

void DrawPathCountdown() {
    const int left = PathCountdownLeft();
    if (left <= 0) return;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", left);
    DrawString(digits, gPanels.gui.font, 512, 512, kCountdownSize, 255, 255, 255, 230, 1);
}

// The node list: a row for each node (its number, when the camera reaches
// it, how far it lies from the node before), made again only after an edit.
// A list holds 100 rows, a path many more: the list shows a page of the
// nodes, which slides on by half a page when it is scrolled to either end.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/number_text.h"
#include "path/path_editor.h"
#include "path/path_window.h"

namespace {

constexpr int kPageRows = GUIList::kMaxRows;
constexpr int kPageStep = kPageRows / 2;

int NodeCount() { return static_cast<int>(gPath.path.nodes.size()); }

float Distance(const Vector3& a, const Vector3& b) {
    const double dx = double{a.x} - b.x, dy = double{a.y} - b.y, dz = double{a.z} - b.z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// "12   4.50 s   37.25": the node's number, its time, its distance from the last.
void FormatRow(int i, char* row, size_t size) {
    char time[24] = "-";
    char distance[24] = "";
    const pxr::ResolvedPath& resolved = gPath.resolved;
    if (resolved.ok && static_cast<size_t>(i) < resolved.arrive.size())
        WriteFloatFixed2(static_cast<float>(resolved.arrive[i] / 30.0), time, sizeof time);
    if (i > 0) WriteFloatFixed2(Distance(gPath.path.nodes[i].position, gPath.path.nodes[i - 1].position), distance,
                                sizeof distance);
    std::snprintf(row, size, "%d   %s s   %s", i + 1, time, distance);
}

int ClampPage(int start) { return std::max(0, std::min(start, NodeCount() - kPageRows)); }

// The selected row in view, after the selection moved by a button or a key.
void ScrollToSelection(GUIList* list) {
    const int row = gPath.selected - gPathWindow.pageStart;
    const int shown = static_cast<int>(list->visibleRows);
    if (row < 0 || row >= list->rowCount) return;
    if (row < list->scroll) list->scroll = row;
    if (row >= list->scroll + shown) list->scroll = row - shown + 1;
}

void FillRows() {
    PathWindow& w = gPathWindow;
    GUIList* list = w.list;
    ResolvedPathNow();  // the rows show its times
    list->Reset();
    const int end = std::min(NodeCount(), w.pageStart + kPageRows);
    char row[64];
    for (int i = w.pageStart; i < end; ++i) {
        FormatRow(i, row, sizeof row);
        list->AddRow(row);
    }
    w.rowsRevision = gPath.revision + 1;
}

// A scroll to the last row of a page shows the next half page, and to the
// first the one before, so the scroll bar reaches every node.
void SlidePage() {
    PathWindow& w = gPathWindow;
    GUIList* list = w.list;
    const int shown = static_cast<int>(list->visibleRows);
    int by = 0;
    if (list->scroll + shown >= list->rowCount && w.pageStart + list->rowCount < NodeCount())
        by = ClampPage(w.pageStart + kPageStep) - w.pageStart;
    else if (list->scroll == 0 && w.pageStart > 0)
        by = ClampPage(w.pageStart - kPageStep) - w.pageStart;
    if (by == 0) return;
    w.pageStart += by;
    list->scroll -= by;
    w.rowsRevision = 0;
}

}  // namespace

void RefreshNodeList() {
    PathWindow& w = gPathWindow;
    if (w.filesShown) return;
    GUIList* list = w.list;
    const bool selectionMoved = gPath.selected != w.shownSelection;
    int page = w.pageStart;
    if (selectionMoved && gPath.selected >= 0 && (gPath.selected < page || gPath.selected >= page + kPageRows))
        page = gPath.selected - kPageStep;
    page = ClampPage(page);  // also after nodes were deleted
    if (page != w.pageStart) w.rowsRevision = 0;
    w.pageStart = page;
    if (w.rowsRevision != gPath.revision + 1) FillRows();
    const int row = gPath.selected - w.pageStart;
    list->selected = row >= 0 && row < list->rowCount ? row : -1;
    if (selectionMoved) ScrollToSelection(list);
    w.rowsSelected = list->selected;
    w.shownSelection = gPath.selected;
}

void TakeListSelection() {
    PathWindow& w = gPathWindow;
    if (w.filesShown) return;
    GUIList* list = w.list;
    if (list->selected != w.rowsSelected && list->selected >= 0) {
        gPath.selected = w.pageStart + list->selected;
        w.shownSelection = gPath.selected;
        w.rowsSelected = list->selected;
    }
    SlidePage();
}

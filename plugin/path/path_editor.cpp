/*
 * Changes the one shared path, gPath, and resolves it on demand. An edit alters the nodes and the
 * selection first, then calls PathEdited, which only marks the resolved track stale. The next
 * ResolvedPathNow does the work, so several edits in a row cost one resolve.
 */
#include "path/path_editor.h"

#include <utility>

#include "camera/camera_state.h"
#include "path/path_playback.h"
#include "path/path_pose.h"

PathEditor gPath;

namespace {

bool HasSelection() { return gPath.selected >= 0 && gPath.selected < static_cast<int>(gPath.path.nodes.size()); }

// The message outlives a refusal because callers return before PathEdited, which would clear it.
bool HasRoom() {
    if (gPath.path.nodes.size() < pxr::kMostPathNodes) return true;
    gPath.message = "A path holds at most " + std::to_string(pxr::kMostPathNodes) + " nodes";
    return false;
}

pxr::PathNode NewNode() {
    pxr::PathNode node = NodeAtCamera();
    node.seconds = gPath.segmentSeconds;
    return node;
}

// Reads the resolved track and the origin, so both must be up to date first.
void PutCurveInWorld() {
    gPath.worldCurve.clear();
    gPath.worldCurve.reserve(gPath.resolved.track.position.size());
    for (const PositionKey& key : gPath.resolved.track.position)
        gPath.worldCurve.push_back(TransformPoint(gPath.origin, {key.x, key.y, key.z}));
}

}  // namespace

// Clears the message, so a caller with something to report sets it afterwards.
void PathEdited() {
    StopPathPlayback();
    gPath.message.clear();  // what was said of the last path
    gPath.resolvedCurrent = false;
    ++gPath.revision;
}

void AddPathNode() {
    if (!HasRoom()) return;
    gPath.path.nodes.push_back(NewNode());
    gPath.selected = static_cast<int>(gPath.path.nodes.size()) - 1;
    PathEdited();
}

// The selected index stays, so it now names the new node: inserting at 2 moves the old node 2 to
// 3.
void InsertPathNode() {
    if (!HasSelection()) return AddPathNode();
    if (!HasRoom()) return;
    gPath.path.nodes.insert(gPath.path.nodes.begin() + gPath.selected, NewNode());
    PathEdited();
}

// The node keeps its seconds.
void UpdatePathNode() {
    if (!HasSelection()) return;
    pxr::PathNode& node = gPath.path.nodes[gPath.selected];
    const pxr::PathNode now = NodeAtCamera();
    node.position = now.position;
    node.rotation = now.rotation;
    node.fov = now.fov;
    PathEdited();
}

// Deleting the last of three nodes moves the selection from 2 to 1; deleting the only node gives
// -1.
void DeletePathNode() {
    if (!HasSelection()) return;
    gPath.path.nodes.erase(gPath.path.nodes.begin() + gPath.selected);
    const int count = static_cast<int>(gPath.path.nodes.size());
    if (gPath.selected >= count) gPath.selected = count - 1;
    PathEdited();
}

void MovePathNode(int by) {
    const int to = gPath.selected + by;
    if (!HasSelection() || to < 0 || to >= static_cast<int>(gPath.path.nodes.size())) return;
    std::swap(gPath.path.nodes[gPath.selected], gPath.path.nodes[to]);
    gPath.selected = to;
    PathEdited();
}

void ClearPath() {
    gPath.path.nodes.clear();
    gPath.selected = -1;
    PathEdited();
}

void GoToPathNode() {
    if (!HasSelection()) return;
    StopPathPlayback();
    const pxr::PathNode& node = gPath.path.nodes[gPath.selected];
    PutCameraAt(PoseOfNode(node), node.fov);
}

void ReplacePath(pxr::CameraPath path) {
    gPath.path = std::move(path);
    gPath.selected = gPath.path.nodes.empty() ? -1 : 0;
    PathEdited();
}

// A failed resolve is kept too, and not tried again until an edit. An empty path skips PathOrigin.
const pxr::ResolvedPath& ResolvedPathNow() {
    if (gPath.resolvedCurrent) return gPath.resolved;
    gPath.resolvedCurrent = true;
    gPath.resolved = pxr::ResolvePath(gPath.path);
    gPath.origin = gPath.path.nodes.empty() ? Matrix{} : pxr::PathOrigin(gPath.path);
    PutCurveInWorld();
    return gPath.resolved;
}

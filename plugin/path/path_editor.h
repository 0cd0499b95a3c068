// The camera path being edited: its nodes and options, the selected node,
// and the track it resolves into, made again only after an edit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/host_records.h"
#include "shaping/camera_path.h"

inline constexpr float kDefaultSegmentSeconds = 2;

struct PathEditor {
    pxr::CameraPath path;
    int selected = -1;                    // a node's index; -1 only without nodes
    float segmentSeconds = kDefaultSegmentSeconds;  // what a new node takes to the next
    uint32_t revision = 0;                // grows with every edit: what shows the path refreshes on it
    std::string message;                  // the last thing done, one line for the window
    // Made from the path by ResolvedPathNow, kept until the next edit.
    bool resolvedCurrent = false;
    pxr::ResolvedPath resolved;
    Matrix origin{};                      // the frame the track is written in (PathOrigin)
    std::vector<Vector3> worldCurve;      // the track's positions in the world, for drawing
};

extern PathEditor gPath;

// Edits of the node list. Each one stops a playback of the path and counts
// as a change; those that need a selected node do nothing without one.
void AddPathNode();     // at the end, where the camera is; the new node is selected
void InsertPathNode();  // before the selected node, where the camera is
void UpdatePathNode();  // the selected node to where the camera is
void DeletePathNode();
void MovePathNode(int by);  // the selected node up (-1) or down (+1) the list, with the selection
void ClearPath();
// The camera to the selected node's pose.
void GoToPathNode();
// Another path in place of this one (opened from a file), first node selected.
void ReplacePath(pxr::CameraPath path);
// Marks the path changed after its options or a node's seconds were edited in place.
void PathEdited();

// The path resolved: made again when it changed since the last call.
const pxr::ResolvedPath& ResolvedPathNow();

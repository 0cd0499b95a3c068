// Camera paths made in the game: nodes dropped where the free camera was, and
// the options that shape the way through them. A path resolves into an
// ordinary track through the same steps as `pxr build` (Resolve in
// shaping.h), so the path editor and the tool make the same bytes.
//
// Nodes are world poses. The resolved track is written in the path's level
// frame: the first node's position and heading, without its pitch or roll, so
// that a track played level from the first node's place (PathOrigin) passes
// through every node where it was dropped, and played level from anywhere
// else keeps its shape, upright.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/host_records.h"
#include "pxr_format.h"

namespace pxr {

inline constexpr size_t kMostPathNodes = 1000;        // the editor shows 200 comfortably; files may hold more
inline constexpr double kShortestPathSegment = 1e-3;  // seconds: nodes closer in time than this are refused
inline constexpr double kLongestPath = 3600;          // seconds, holds included

struct PathNode {
    Vector3 position;   // world
    HostQuat rotation;  // world orientation, the camera's convention (rotation.h), unit length
    float fov;          // degrees
    float seconds;      // from this node to the next, with timing by segment; unused on the last node
    float hold;         // seconds the camera rests at this node before going on
};

enum class PathTiming {
    kBySegment,  // each node's `seconds` to the next
    kEvenSpeed,  // `totalSeconds` from the first node to the last, at one speed along the path
};

struct PathOptions {
    PathTiming timing = PathTiming::kBySegment;
    float totalSeconds = 10;  // with kEvenSpeed, holds not included
    float easeIn = 0;         // seconds of rest-to-speed at the start
    float easeOut = 0;        // and speed-to-rest at the end
    bool smooth = true;       // the centripetal curve through the nodes; else straight lines
    bool shortTurns = true;   // each turn the short way (else as the nodes' quaternions give it)
};

struct CameraPath {
    std::string name;  // of the track, at most 30 bytes
    std::vector<PathNode> nodes;
    PathOptions options;
};

// The first node's position and heading as a pose (rows 0-2 a rotation about
// the world's up axis only, row 3 the position): the frame the resolved track
// is written in, and the frame a path is played from.
Matrix PathOrigin(const CameraPath& path);

// The path as a track of the .pxr format, or a one-line reason for the user
// when it cannot be made (too few nodes, nodes at one place and time, a
// duration of 0 or above an hour, ...): never a NaN pose.
struct ResolvedPath {
    bool ok = false;
    Track track;
    std::string error;
};
ResolvedPath ResolvePath(const CameraPath& path);

// The same path as a `pxr build` description (JSON text, one track), for
// users and tests: `pxr build` of it writes the bytes ResolvePath's track
// writes.
std::string PathToBuildJson(const CameraPath& path);

}  // namespace pxr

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
//
// The track has a key of each kind (rotation, position, field of view) at
// every node, and a second one at the same pose where the node holds. With
// timing by segment node i + 1 comes `seconds` after node i leaves; with even
// speed the nodes are first spaced along `totalSeconds` in proportion to the
// straight distances between them and then re-timed by "timing": "even". The
// given keys are then shaped and smoothed as `pxr build` does them: the curve
// goes through every node exactly, at the time ResolvedPath::arrive gives.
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
inline constexpr double kPathSmoothRate = 30;         // keys per second along a smooth path
inline constexpr size_t kMostNodesFromTrack = 200;    // a track opened as a path is thinned to this many nodes

struct PathNode {
    Vector3 position;   // world
    HostQuat rotation;  // world orientation, the camera's convention (rotation.h), unit length
    float fov;          // degrees, above 0 and below 180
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
    float easeIn = 0;         // seconds of rest-to-speed at the start of the track (holds count)
    float easeOut = 0;        // and speed-to-rest at its end
    bool smooth = true;       // the centripetal curve through the nodes; else straight lines
    // Each quaternion given the sign nearer the one before it, so that every
    // slerp takes the short way. Off, a straight path keeps the nodes' own
    // quaternions; smoothing, ease and even timing always match the signs
    // (smooth.h), and the host's slerp turns the short way whatever the signs.
    bool shortTurns = true;
};

struct CameraPath {
    std::string name;  // of the track, at most 30 bytes, none of them zero
    std::vector<PathNode> nodes;
    PathOptions options;
};

// The first node's position and heading as a pose (rows 0-2 a rotation about
// the world's up axis only, row 3 the position): the frame the resolved track
// is written in, and the frame a path is played from. The heading is that of
// the first node's view direction; for a node looking straight down, that of
// its up vector (the top of the picture points where it would look level),
// and straight up the opposite. The identity without nodes.
Matrix PathOrigin(const CameraPath& path);

// The path as a track of the .pxr format, or a one-line reason for the user
// when it cannot be made: fewer than 2 nodes, two nodes in a row at one place
// and one time, nodes or a hold less than a millisecond apart, a duration of
// 0 or above an hour, eases longer than the path, a number that is not finite
// or out of range. Never a NaN pose.
struct ResolvedPath {
    bool ok = false;
    Track track;
    std::string error;
    // Time (1/30 s into the track) at which the camera reaches each node and
    // leaves it again after its hold. Ease and even speed move them from the
    // nodes' own seconds.
    std::vector<float> arrive, leave;
};
ResolvedPath ResolvePath(const CameraPath& path);

// The same path as a `pxr build` description (JSON text, one track: the
// keys given, "smooth", "ease", "timing"), for users and tests: `pxr build`
// of it writes the bytes ResolvePath's track writes. "" for a path that
// ResolvePath refuses.
std::string PathToBuildJson(const CameraPath& path);

// Any track opened as a path: the poses it plays through at its key times,
// seen from `cameraPose` as the track plays from it (position =
// TransformPoint(cameraPose, key position), rotation = the camera's then the
// key's), `cameraFov` where it has no field-of-view keys. Keys at one pose in
// a row become a hold, a cut (keys at one time) a node at the pose after it,
// keys less than a millisecond apart one node. A track of more than
// kMostNodesFromTrack such poses (a smoothed or recorded one) is thinned: the
// first and last are kept, then again and again the pose furthest from the
// thinned path (straight lines and slerps between the poses kept, at its
// time, each of position, rotation and field of view measured against its
// whole range in the track), so the nodes go where it turns, speeds up or
// zooms, not every Nth key where nothing happens; the path is then smooth.
// Else the nodes are its keys and the path straight, timed by segment, which
// resolves back into the track's own keys (seen from the path's origin).
CameraPath PathFromTrack(const Track& track, const Matrix& cameraPose, float cameraFov = 70);

// The rotation rows of a pose as a unit quaternion (the convention of
// rotation.h, as the host's quaternion-to-matrix makes the rows), and back.
HostQuat RotationOfPose(const Matrix& pose);
void SetPoseRotation(Matrix& pose, const HostQuat& rotation);

}  // namespace pxr

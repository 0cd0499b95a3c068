// `pxr shot KIND`: ready-made camera moves, written as the JSON `pxr build`
// reads (or built at once with --pxr), for an author to play as they are or to
// edit. Every kind makes a pleasant 8-second shot with no options; positions
// are offsets from where playback starts (right, forward, up), as in any track.
//
//   orbit      circles a point ahead of and below the camera, looking at it
//   dolly      moves straight ahead
//   crane      rises and moves ahead while tilting down
//   pan        turns on the spot
//   dollyzoom  moves back while narrowing the view, so that a subject ahead
//              keeps its size on screen while the space behind it stretches
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace pxr {

struct ShotRequest {
    std::string kind;
    std::string output;
    bool pxr = false;  // write the built .pxr rather than the JSON
    std::string name;  // of the track; the kind when empty
    std::optional<double> seconds, ease, radius, height, degrees, distance, rise, tilt, fov, back;
    std::string direction;
};

// The shot's JSON text; std::invalid_argument for options that do not fit the
// kind or make no shot (the message names the option).
std::string ShotJson(const ShotRequest& request);

// Makes the shot and hands its bytes (JSON or .pxr) to `write`.
int RunShot(const ShotRequest& request, const std::function<void(const std::string&, const std::string&)>& write);

}  // namespace pxr

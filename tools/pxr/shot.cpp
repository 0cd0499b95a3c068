#include "shot.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "portable_math.h"
#include "pxr_format.h"
#include "pxr_json.h"

namespace pxr {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180;
constexpr double kRate = 30;              // keys per second the build makes from the shot's keys
constexpr double kDegreesPerKey = 10;     // orbit and pan: keys at most this far apart, so slerps never go the long way
// The orbit's keys are close enough that the smooth curve through them stays
// on the circle: the spline through keys h apart on a circle of radius r
// strays from it by about kSplineStray r (h / 10 degrees)^4.
constexpr double kSplineStray = 2.2e-5;
constexpr double kOrbitStray = 1e-4;      // units: what the keys' curve may stray from the circle
// The dolly zoom's field-of-view keys lie this share of the depth apart, so
// that the smooth curve through them keeps the subject's size within 0.05 %.
constexpr double kDepthStep = 0.02;
constexpr double kNearestSubject = 1;     // units
constexpr double kLongestShot = 3600;     // seconds
constexpr double kMostTurn = 3600;        // degrees

// The defaults: each kind makes a pleasant 8-second shot as it is.
constexpr double kSeconds = 8;
constexpr double kEase = 1;
constexpr double kOrbitRadius = 20, kOrbitHeight = 6, kOrbitDegrees = 360;
constexpr double kDollyDistance = 12;
constexpr double kCraneRise = 8, kCraneDistance = 6, kCraneTilt = -30;
constexpr double kPanDegrees = 90;
constexpr double kDollyZoomDistance = 20, kDollyZoomBack = 15, kDollyZoomFov = 60;
constexpr double kWidestFov = 170;

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

struct Option {
    const char* flag;
    std::optional<double> ShotRequest::*field;
};
const Option kOptions[] = {
    {"--radius", &ShotRequest::radius},     {"--height", &ShotRequest::height}, {"--degrees", &ShotRequest::degrees},
    {"--distance", &ShotRequest::distance}, {"--rise", &ShotRequest::rise},     {"--tilt", &ShotRequest::tilt},
    {"--fov", &ShotRequest::fov},           {"--back", &ShotRequest::back},
};

[[noreturn]] void Refuse(const std::string& why) { throw std::invalid_argument(why); }

// Refuses options the kind does not take (--seconds and --ease every kind does).
void ExpectOnly(const ShotRequest& r, std::initializer_list<std::string_view> taken) {
    for (const Option& option : kOptions) {
        if ((r.*option.field).has_value() && std::find(taken.begin(), taken.end(), option.flag) == taken.end()) {
            Refuse(std::string(option.flag) + " does not apply to " + r.kind);
        }
    }
    if (!r.direction.empty() && r.kind != "orbit") Refuse("--direction does not apply to " + r.kind);
}

std::string Text(double value) { return FormatFloat(static_cast<float>(value)); }

// The option's value within [low, high] (ends as `open` says), or its default.
double Within(std::optional<double> value, double fallback, const char* flag, double low, double high,
              bool openLow = false) {
    const double v = value.value_or(fallback);
    if (!std::isfinite(v) || v < low || v > high || (openLow && v == low)) {
        Refuse(std::string(flag) + " " + Text(v) + " is not " + (openLow ? "above " : "from ") + Text(low) +
               (openLow ? " and at most " : " to ") + Text(high));
    }
    return v;
}

// ---------------------------------------------------------------------------
// JSON text
// ---------------------------------------------------------------------------

struct Keys {
    std::vector<std::string> rotation, position, fov;
};

std::string Numbers(std::initializer_list<double> values) {
    std::string text = "[";
    for (const double v : values) text += (text.size() > 1 ? ", " : "") + Text(v + 0.0);  // no -0
    return text + "]";
}

void AddPosition(Keys& keys, double seconds, double right, double forward, double up) {
    keys.position.push_back("{\"seconds\": " + Text(seconds) + ", \"pos\": " + Numbers({right, forward, up}) + "}");
}
void AddAngles(Keys& keys, double seconds, double pitch, double yaw) {
    keys.rotation.push_back("{\"seconds\": " + Text(seconds) + ", \"angles\": " + Numbers({pitch, 0, yaw}) + "}");
}
void AddFov(Keys& keys, double seconds, double fov) {
    keys.fov.push_back("{\"seconds\": " + Text(seconds) + ", \"fov\": " + Text(fov) + "}");
}

std::string List(const char* name, const std::vector<std::string>& keys) {
    std::string text = ",\n      \"" + std::string(name) + "\": [";
    for (size_t i = 0; i < keys.size(); ++i) text += (i ? ",\n        " : "\n        ") + keys[i];
    return text + "\n      ]";
}

std::string TrackJson(const std::string& comment, const std::string& name, double ease, const std::string& extra,
                      const Keys& keys) {
    std::string text = "// " + comment + "\n// Made by pxr shot: edit it and build it with pxr build.\n";
    text += "{\n  \"tracks\": [\n    {\n      \"name\": \"" + name + "\",\n";
    text += "      \"smooth\": {\"rate\": " + Text(kRate) + "},\n";
    text += "      \"ease\": {\"in\": " + Text(ease) + ", \"out\": " + Text(ease) + "}" + extra;
    if (!keys.rotation.empty()) text += List("rotation", keys.rotation);
    if (!keys.position.empty()) text += List("position", keys.position);
    if (!keys.fov.empty()) text += List("fov", keys.fov);
    return text + "\n    }\n  ]\n}\n";
}

// ---------------------------------------------------------------------------
// The kinds
// ---------------------------------------------------------------------------

// Circles the point `radius` ahead and `height` below the start, keeping the
// camera's height and looking at the point. Seen from above, "right" goes
// counter-clockwise: the camera sets off to its right.
//
// The track starts at the pose the user framed: looking at the point, down by
// atan(height / radius) ("startPose": "first key"), so that Load and Play do
// not move the camera; the circle is level when that is how the user framed it.
std::string Orbit(const ShotRequest& r, double seconds, double ease) {
    ExpectOnly(r, {"--radius", "--height", "--degrees"});
    const double radius = Within(r.radius, kOrbitRadius, "--radius", 0, 1e5, true);
    const double height = Within(r.height, kOrbitHeight, "--height", -1e5, 1e5);
    const double degrees = Within(r.degrees, kOrbitDegrees, "--degrees", 0, kMostTurn, true);
    if (!r.direction.empty() && r.direction != "left" && r.direction != "right") {
        Refuse("--direction " + Quoted(r.direction) + " is neither left nor right");
    }
    const double sign = r.direction == "left" ? -1 : 1;
    const double apart = std::min(kDegreesPerKey, kDegreesPerKey * std::sqrt(std::sqrt(kOrbitStray / (kSplineStray * radius))));
    const int steps = std::max(2, static_cast<int>(std::ceil(degrees / apart)));
    Keys keys;
    for (int i = 0; i <= steps; ++i) {
        const double angle = sign * degrees * kRadiansPerDegree * i / steps;
        AddPosition(keys, seconds * i / steps, radius * pxr::portable::Sin(angle), radius * (1 - pxr::portable::Cos(angle)), 0);
    }
    const std::string extra = ",\n      \"lookAt\": " + Numbers({0, radius, -height}) + ",\n      \"startPose\": \"first key\"";
    const double down = pxr::portable::Atan2(height, radius) / kRadiansPerDegree;
    const std::string looking = height == 0 ? "looking level"
                                : height > 0 ? "looking down " + Text(down) + " degrees"
                                             : "looking up " + Text(-down) + " degrees";
    return TrackJson("An orbit of " + Text(degrees) + " degrees around a point " + Text(radius) + " ahead and " +
                         Text(height) + " below, in " + Text(seconds) + " s.\n// Frame the point in the middle of the " +
                         "view (" + looking + ", no roll), then play: it starts from there.",
                     r.name, ease, extra, keys);
}

// Straight ahead, level.
std::string Dolly(const ShotRequest& r, double seconds, double ease) {
    ExpectOnly(r, {"--distance"});
    const double distance = Within(r.distance, kDollyDistance, "--distance", -1e5, 1e5);
    Keys keys;
    AddAngles(keys, 0, 0, 0);
    AddAngles(keys, seconds, 0, 0);
    AddPosition(keys, 0, 0, 0, 0);
    AddPosition(keys, seconds, 0, distance, 0);
    return TrackJson("A dolly of " + Text(distance) + " ahead in " + Text(seconds) + " s.", r.name, ease, "", keys);
}

// Up and ahead in a straight line, tilting from level to `tilt` degrees
// (below 0: down).
std::string Crane(const ShotRequest& r, double seconds, double ease) {
    ExpectOnly(r, {"--rise", "--distance", "--tilt"});
    const double rise = Within(r.rise, kCraneRise, "--rise", -1e5, 1e5);
    const double distance = Within(r.distance, kCraneDistance, "--distance", -1e5, 1e5);
    const double tilt = Within(r.tilt, kCraneTilt, "--tilt", -90, 90);
    Keys keys;
    AddAngles(keys, 0, 0, 0);
    AddAngles(keys, seconds, tilt, 0);
    AddPosition(keys, 0, 0, 0, 0);
    AddPosition(keys, seconds, 0, distance, rise);
    return TrackJson("A crane up " + Text(rise) + " and " + Text(distance) + " ahead, tilting to " + Text(tilt) +
                         " degrees, in " + Text(seconds) + " s.",
                     r.name, ease, "", keys);
}

// Turns on the spot; above 0 to the left (counter-clockwise seen from above).
std::string Pan(const ShotRequest& r, double seconds, double ease) {
    ExpectOnly(r, {"--degrees"});
    const double degrees = Within(r.degrees, kPanDegrees, "--degrees", -kMostTurn, kMostTurn);
    if (degrees == 0) Refuse("--degrees 0 makes no pan");
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(degrees) / kDegreesPerKey)));
    Keys keys;
    for (int i = 0; i <= steps; ++i) AddAngles(keys, seconds * i / steps, 0, degrees * i / steps);
    AddPosition(keys, 0, 0, 0, 0);
    return TrackJson("A pan of " + Text(degrees) + " degrees in " + Text(seconds) + " s.", r.name, ease, "", keys);
}

// Moves back by `back` from a subject `distance` ahead while narrowing the
// field of view, so that the subject keeps its size on screen.
//
// The field of view is horizontal, across the screen's width. At depth z it
// spans 2 z tan(fov / 2), so a subject of width w at depth z fills
//     w / (2 z tan(fov / 2))
// of the width. For that share to stay what it was at the start (depth d,
// field of view fov0) while the camera backs away to depth z = d + b:
//     z tan(fov / 2) = d tan(fov0 / 2),  fov(z) = 2 atan(d tan(fov0 / 2) / z).
// The camera moves in a straight line at an even pace; a field-of-view key,
// exact for its depth, wherever the depth has changed by kDepthStep of itself,
// so that the build's monotone cubic between them keeps the size however far
// the camera goes (the view narrows fastest near the subject).
std::string DollyZoom(const ShotRequest& r, double seconds, double ease) {
    ExpectOnly(r, {"--distance", "--back", "--fov"});
    // The subject stays at least kNearestSubject ahead: closer, the positions'
    // own 1e-3 would be more than a per cent of its depth.
    const double distance = Within(r.distance, kDollyZoomDistance, "--distance", kNearestSubject, 1e5);
    const double back = Within(r.back, kDollyZoomBack, "--back", kNearestSubject - distance, 1e5);
    const double fov0 = Within(r.fov, kDollyZoomFov, "--fov", 0, kWidestFov, true);
    const double extent = distance * pxr::portable::Tan(fov0 / 2 * kRadiansPerDegree);  // half the width seen at the subject
    const auto fovAt = [&](double depth) { return 2 * pxr::portable::Atan2(extent, depth) / kRadiansPerDegree; };
    if (fovAt(distance + back) > kWidestFov) {
        Refuse("--back " + Text(back) + " moves so close that the view would have to be wider than " +
               Text(kWidestFov) + " degrees");
    }
    if (back == 0) Refuse("--back 0 makes no dolly zoom");
    // Depths a step of kDepthStep apart on a log scale (by multiplying, which
    // rounds alike everywhere), the last at most a step and a half from the end.
    const double end = distance + back;
    const double step = back > 0 ? 1 + kDepthStep : 1 / (1 + kDepthStep);
    std::vector<double> depths{distance};
    while ((depths.back() * step * std::sqrt(step) - end) * back < 0) depths.push_back(depths.back() * step);
    depths.push_back(end);
    Keys keys;
    AddAngles(keys, 0, 0, 0);
    AddAngles(keys, seconds, 0, 0);
    AddPosition(keys, 0, 0, 0, 0);
    AddPosition(keys, seconds, 0, -back, 0);
    for (size_t i = 0; i < depths.size(); ++i) {
        // Each key at the time the camera is at its depth.
        const double at = i + 1 == depths.size() ? seconds : seconds * (depths[i] - distance) / back;
        AddFov(keys, at, fovAt(depths[i]));
    }
    return TrackJson("A dolly zoom: " + Text(back) + " back from a subject " + Text(distance) +
                         " ahead, the view narrowing from " + Text(fov0) + " degrees, in " + Text(seconds) + " s.",
                     r.name, ease, "", keys);
}

}  // namespace

std::string ShotJson(const ShotRequest& request) {
    ShotRequest r = request;
    if (r.name.empty()) r.name = r.kind;
    if (r.name.size() > static_cast<size_t>(kTrackNameMax) ||
        !std::all_of(r.name.begin(), r.name.end(), [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; })) {
        Refuse("--name " + Quoted(r.name) + ": up to 30 printable ASCII characters, without \" and \\");
    }
    const double seconds = Within(r.seconds, kSeconds, "--seconds", 0, kLongestShot, true);
    const double ease = Within(r.ease, kEase, "--ease", 0, kLongestShot);
    if (2 * ease > seconds) Refuse("--ease " + Text(ease) + ": easing in and out takes longer than the shot");
    if (r.kind == "orbit") return Orbit(r, seconds, ease);
    if (r.kind == "dolly") return Dolly(r, seconds, ease);
    if (r.kind == "crane") return Crane(r, seconds, ease);
    if (r.kind == "pan") return Pan(r, seconds, ease);
    if (r.kind == "dollyzoom") return DollyZoom(r, seconds, ease);
    Refuse("no shot called " + Quoted(r.kind) + " (orbit, dolly, crane, pan, dollyzoom)");
}


int RunShot(const ShotRequest& request, const std::function<void(const std::string&, const std::string&)>& write) {
    std::string json;
    try {
        json = ShotJson(request);
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(std::string("shot: ") + e.what());
    }
    if (!request.pxr) {
        write(request.output, json);
        return 0;
    }
    std::vector<std::string> warnings;
    const File file = FromJsonText(json, &warnings);
    for (const std::string& warning : warnings) std::cerr << "pxr: shot: warning: " << warning << "\n";
    write(request.output, Write(file));
    return 0;
}

}  // namespace pxr

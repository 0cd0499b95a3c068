/*
 * Converts between a camera path's nodes and tracks of timed keys. MakeGiven checks a path and
 * lays out its keys relative to node 1; ResolvePath runs them through the shaping maths to get a
 * finished track, while PathToBuildJson writes the same unshaped keys with the shaping as options.
 * PathFromTrack goes the other way: it samples a track's curves, places them in the world with a
 * camera pose and thins them to a limited number of nodes. Nodes and options count in seconds,
 * keys in track time units. Inside, a refusal travels as a message and an empty string means
 * success.
 */
#include "camera_path.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <queue>

#include "build_error.h"
#include "portable_math.h"
#include "rotation.h"
#include "shaping.h"
#include "smooth.h"

namespace pxr {

namespace {

constexpr double kVertical = 1e-4;  // level length of a view direction below which it looks straight up or down

using Vec = std::array<double, 3>;

Vec V(const Vector3& v) { return {v.x, v.y, v.z}; }
Quaternion Q(const HostQuat& q) { return {q.x, q.y, q.z, q.w}; }
HostQuat ToHost(const Quaternion& q) {
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w)};
}

double Length(const Quaternion& q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }

// The length must not be 0, or the result is not a number; callers have to rule that out first.
Quaternion Normalized(const Quaternion& q) {
    const double n = Length(q);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// Seconds for a person to read: six digits at most, no exponent for the
// times a path has ("0.0005 s", not FormatFloat's "5e-04 s").
std::string Seconds(double seconds) {
    // Six significant digits with sign and exponent fit well within 32 characters, so the
    // conversion cannot run out of room.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, seconds, std::chars_format::general, 6);
    return std::string(text, written.ptr) + " s";
}

// ---------------------------------------------------------------------------
// The level frame
// ---------------------------------------------------------------------------

// The first node's heading: cos and sin of the yaw whose level view
// direction (-sin, cos, 0) it has.
struct Heading {
    double c = 1, s = 0;
};

// Takes the yaw out of a rotation and drops pitch and roll. No rotation looks along (0, 1, 0) and
// gives c = 1, s = 0; a quarter turn to the left looks along (-1, 0, 0) and gives c = 0, s = 1.
// The quaternion must not have length 0.
Heading HeadingOf(const HostQuat& rotation) {
    const Quaternion q = Normalized(Q(rotation));
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    // The images of the forward and up axes: the rotation's columns 1 and 2.
    const Vec forward = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
    const Vec up = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
    double hx = forward[0], hy = forward[1];
    // Near the vertical the forward axis has almost no level part and its direction would be
    // mostly rounding noise, so the up axis supplies the heading instead.
    if (std::sqrt(hx * hx + hy * hy) < kVertical) {
        // Straight down the top of the picture points where the view would
        // level out; straight up its bottom does.
        const double sign = forward[2] < 0 ? 1 : -1;
        hx = sign * up[0];
        hy = sign * up[1];
    }
    const double n = std::sqrt(hx * hx + hy * hy);
    // Written as a negation so that a length that is not a number also ends in the default
    // heading, yaw 0.
    if (!(n > 0)) return {};
    return {hy / n, -hx / n};
}

// The heading as a quaternion about the up axis, by the half-angle formulas
// (square roots only, so that every build rounds alike).
Quaternion HeadingQuaternion(const Heading& h) {
    double halfCos, halfSin;
    // The half that is divided by is the larger one, at least 0.707 in size, so neither branch
    // divides by something near 0. For a half turn, c = -1 and s = 0, the second branch gives
    // halfSin 1 and halfCos 0, where the first would divide 0 by 0.
    if (h.c >= 0) {
        halfCos = std::sqrt((1 + h.c) / 2);
        halfSin = h.s / (2 * halfCos);
    } else {
        halfSin = std::sqrt((1 - h.c) / 2);
        if (h.s < 0) halfSin = -halfSin;
        halfCos = h.s / (2 * halfSin);
    }
    return {0, 0, halfSin, halfCos};
}

// A frame with node 1 at its origin, turned by node 1's yaw alone. Pitch and roll are not taken
// out: they stay in the first rotation key, and the frame's up is the world's up.
struct LevelFrame {
    Vec origin{};
    Heading heading;
    Quaternion inverse{0, 0, 0, 1};  // of the heading's rotation

    explicit LevelFrame(const PathNode& first) : origin(V(first.position)), heading(HeadingOf(first.rotation)) {
        const Quaternion q = HeadingQuaternion(heading);
        // For a quaternion of unit length, negating the vector part gives the inverse rotation.
        inverse = {-q.x, -q.y, -q.z, q.w};
    }

    // A world point along the frame's right, forward and up. Adding 0 turns
    // a -0 into 0: node 1 is at (0, 0, 0) in its frame, whatever its heading.
    Vec Local(const Vector3& p) const {
        // The differences are taken in double before turning, so a path far from the world's
        // origin loses no further precision here. With a heading of c = 0, s = 1, a point 3 units
        // towards world -x has dx = -3 and comes out as (0, 3, 0), three units ahead.
        const double dx = double(p.x) - origin[0], dy = double(p.y) - origin[1], dz = double(p.z) - origin[2];
        return {heading.c * dx + heading.s * dy + 0.0, -heading.s * dx + heading.c * dy + 0.0, dz + 0.0};
    }
    // Quaternions are taken as they are (a node's is within the format's
    // tolerance of unit length), so that keys come back exactly.
    Quaternion Local(const HostQuat& q) const {
        // The inverse goes on the left, so the heading's rotation times the result gives the world
        // rotation back.
        const Quaternion r = Multiply(inverse, Q(q));
        return {r.x + 0.0, r.y + 0.0, r.z + 0.0, r.w + 0.0};
    }
};

// ---------------------------------------------------------------------------
// The keys a path gives, and their shaping
// ---------------------------------------------------------------------------

struct Given {
    Track track;
    Shaping shaping;
    std::optional<double> smoothRate;
    // Indices into the three key lists, which run in step. A node without a hold has one key and
    // both indices agree; a hold adds a second. Three nodes with a hold at the second give keys 0
    // to 3, arriveKey {0, 1, 3} and leaveKey {0, 2, 3}.
    std::vector<size_t> arriveKey, leaveKey;  // each node's position keys
};

// Looks at all numbers of a node, used or not: a last node's seconds must be finite too, although
// no segment follows it.
bool Finite(const PathNode& n) {
    for (const float v : {n.position.x, n.position.y, n.position.z, n.rotation.x, n.rotation.y, n.rotation.z,
                          n.rotation.w, n.fov, n.seconds, n.hold}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

std::string NodeName(size_t i) { return "node " + std::to_string(i + 1); }

// Everything a single node or option can get wrong; "" when nothing does.
std::string CheckNodesAndOptions(const CameraPath& path) {
    const PathOptions& o = path.options;
    if (path.name.size() > static_cast<size_t>(kTrackNameMax)) {
        return "the name is " + std::to_string(path.name.size()) + " bytes long, more than " +
               std::to_string(kTrackNameMax);
    }
    if (path.name.find('\0') != std::string::npos) return "the name holds a zero byte";
    // MakeGiven takes the first node and SegmentSeconds sizes its list as the node count less one,
    // so both depend on this check having passed.
    if (path.nodes.size() < 2) {
        return path.nodes.empty() ? "a path needs two nodes or more: it has none"
                                  : "a path needs two nodes or more: it has one";
    }
    if (path.nodes.size() > kMostPathNodes) {
        return "a path holds at most " + std::to_string(kMostPathNodes) + " nodes: it has " +
               std::to_string(path.nodes.size());
    }
    // Comes before the range checks because a comparison such as easeIn < 0 is false for a value
    // that is not a number and would let it through.
    if (!std::isfinite(o.totalSeconds) || !std::isfinite(o.easeIn) || !std::isfinite(o.easeOut)) {
        return "an option's number is not finite";
    }
    if (o.easeIn < 0 || o.easeOut < 0) return "an ease below 0 s";
    for (size_t i = 0; i < path.nodes.size(); ++i) {
        const PathNode& n = path.nodes[i];
        const std::string name = NodeName(i);
        if (!Finite(n)) return name + " has a number that is not finite";
        const double length = Length(Q(n.rotation));
        // The length is checked but not corrected: a slightly uneven quaternion goes into the key
        // as it is.
        if (std::fabs(1 - length) > kUnitLengthTolerance) {
            return name + "'s rotation is not a rotation (its quaternion's length is " + FormatFloat(float(length)) + ")";
        }
        if (!(n.fov > 0 && n.fov < 180)) {
            return name + "'s field of view of " + FormatFloat(n.fov) + " degrees is not between 0 and 180";
        }
        if (n.hold < 0) return name + "'s hold of " + Seconds(n.hold) + " is below 0";
        // A hold of exactly 0 means no hold and passes. A tiny positive one is refused, since it
        // would put two keys of one node almost at the same time.
        if (n.hold > 0 && n.hold < kShortestPathSegment) {
            return name + "'s hold of " + Seconds(n.hold) + " is shorter than a millisecond";
        }
        // The last node's seconds lead nowhere, and at even speed the nodes' own seconds are not
        // used, so a negative value is accepted in both cases.
        if (o.timing == PathTiming::kBySegment && i + 1 < path.nodes.size() && n.seconds < 0) {
            return name + "'s time to the next node, " + Seconds(n.seconds) + ", is below 0";
        }
    }
    return "";
}

// Exact comparison of the float places the keys will hold, so two nodes that differ in the world
// by less than that rounding can count as one place.
bool SamePlace(const PositionKey& a, const PositionKey& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

double Distance(const Vec& a, const Vec& b) {
    const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Seconds from each node's leaving to the next node: its own, or with even
// speed a share of the total in proportion to the distance.
std::string SegmentSeconds(const CameraPath& path, const std::vector<PositionKey>& at, std::vector<double>& seconds) {
    const std::vector<PathNode>& nodes = path.nodes;
    // Entry i is the time from leaving node i to reaching node i + 1, one entry fewer than there
    // are nodes.
    seconds.assign(nodes.size() - 1, 0.0);
    if (path.options.timing == PathTiming::kBySegment) {
        for (size_t i = 0; i + 1 < nodes.size(); ++i) {
            seconds[i] = nodes[i].seconds;
            // No time at one place gets its own advice. No time between different places falls
            // through to the next check and is refused there, so a path cannot hold a cut.
            if (seconds[i] == 0 && SamePlace(at[i], at[i + 1])) {
                return "nodes " + std::to_string(i + 1) + " and " + std::to_string(i + 2) +
                       " are at one place at one time: delete one, or give it time";
            }
            if (seconds[i] < kShortestPathSegment) {
                return NodeName(i + 1) + " comes " + Seconds(seconds[i]) + " after " + NodeName(i) +
                       ", less than a millisecond";
            }
        }
        return "";
    }
    // This total covers the moving time alone; MakeGiven adds the holds on top of it.
    const double total = path.options.totalSeconds;
    if (!(total > 0)) return "a total duration of " + Seconds(total) + ": the path needs time to move";
    double length = 0;
    std::vector<double> distance(nodes.size() - 1);
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        // Such a pair would get a share of 0 s. Refusing it also keeps the summed length above 0
        // for the division below.
        if (SamePlace(at[i], at[i + 1])) {
            return "nodes " + std::to_string(i + 1) + " and " + std::to_string(i + 2) +
                   " are at one place: at even speed no time passes between them (delete one, or hold at it)";
        }
        distance[i] = Distance({at[i].x, at[i].y, at[i].z}, {at[i + 1].x, at[i + 1].y, at[i + 1].z});
        length += distance[i];
    }
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        // Distances of 10 and 30 in a total of 8 s give 2 s and 6 s.
        seconds[i] = total * (distance[i] / length);
        if (seconds[i] < kShortestPathSegment) {
            return "at even speed " + NodeName(i + 1) + " would come " + Seconds(seconds[i]) + " after " + NodeName(i) +
                   ", less than a millisecond: give the path more time";
        }
    }
    return "";
}

// The keys and shaping of a path, or the reason it has none.
std::string MakeGiven(const CameraPath& path, Given& given) {
    if (std::string refusal = CheckNodesAndOptions(path); !refusal.empty()) return refusal;
    const std::vector<PathNode>& nodes = path.nodes;
    const LevelFrame frame(nodes.front());
    std::vector<PositionKey> at;  // each node's place in the frame, time not yet set
    for (const PathNode& n : nodes) {
        const Vec p = frame.Local(n.position);
        at.push_back({0, float(p[0]), float(p[1]), float(p[2])});
        // Differences are finite in double but can exceed a float once narrowed, so the check has
        // to look at the narrowed values.
        if (!std::isfinite(at.back().x) || !std::isfinite(at.back().y) || !std::isfinite(at.back().z)) {
            return NodeName(at.size() - 1) + " is too far from node 1";
        }
    }
    std::vector<double> seconds;
    if (std::string refusal = SegmentSeconds(path, at, seconds); !refusal.empty()) return refusal;

    double total = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        total += nodes[i].hold;
        if (i + 1 < nodes.size()) total += seconds[i];
    }
    // Holds and segments are added up before any key is made, so a path that is too long is
    // refused without building its lists.
    if (!(total <= kLongestPath)) {
        return "the path lasts " + Seconds(total) + ", longer than an hour (" + Seconds(kLongestPath) + ")";
    }

    Track& track = given.track;
    track = Track{};
    track.name = path.name;
    given.arriveKey.clear();
    given.leaveKey.clear();
    double time = 0;  // seconds
    // Adds one key to each of the three lists at the same time, which is why a single index finds
    // a node in all of them. The clock runs in double seconds and is converted afresh for each
    // key, so float rounding does not pile up along the path.
    const auto addKeys = [&](size_t i, double when) {
        const auto t = static_cast<float>(when * kTimeUnitsPerSecond);
        const Quaternion q = frame.Local(nodes[i].rotation);
        track.rotation.push_back({t, ToHost(q)});
        track.position.push_back({t, at[i].x, at[i].y, at[i].z});
        track.fov.push_back({t, nodes[i].fov});
    };
    for (size_t i = 0; i < nodes.size(); ++i) {
        given.arriveKey.push_back(track.position.size());
        addKeys(i, time);
        // A hold is two keys with the same values, at its start and at its end; the second one is
        // the key the node is left by.
        if (nodes[i].hold > 0) {
            time += nodes[i].hold;
            addKeys(i, time);
        }
        given.leaveKey.push_back(track.position.size() - 1);
        if (i + 1 < nodes.size()) time += seconds[i];
    }
    // A quaternion and its negative are the same rotation, so matching signs leaves the nodes'
    // poses alone and affects just the way taken between them.
    if (path.options.shortTurns) track.rotation = RotationCurve(track.rotation).Keys();  // signs matched

    const double end = track.rotation.back().time;
    const double in = double(path.options.easeIn) * kTimeUnitsPerSecond;
    const double out = double(path.options.easeOut) * kTimeUnitsPerSecond;
    // The eases may meet but not overlap: 2 s in and 3 s out fit a path of 5 s and are refused for
    // one of 4 s. The path's length here includes its holds.
    if (in + out > end) {
        return "easing in over " + Seconds(path.options.easeIn) + " and out over " + Seconds(path.options.easeOut) +
               " takes longer than the path's " + Seconds(end / kTimeUnitsPerSecond);
    }

    Shaping& shaping = given.shaping;
    shaping = Shaping{};
    // An edited path has no JSON behind it, so these paths stand in for the places a BuildError
    // message starts with; PlainWords takes such a start off again.
    shaping.trackPath = "/path";
    shaping.easeIn = path.options.easeIn;
    shaping.easeOut = path.options.easeOut;
    shaping.easePath = "/path/ease";
    shaping.evenTiming = path.options.timing == PathTiming::kEvenSpeed;
    shaping.timingPath = "/path/timing";
    given.smoothRate.reset();
    if (path.options.smooth) given.smoothRate = kPathSmoothRate;
    return "";
}

// A refusal of the shaping maths without the JSON path it starts with, and
// the limits on keys in the path's own words.
std::string PlainWords(const std::string& message) {
    // Recognises the limits by the wording of the shaping code's messages. If that wording
    // changes, this match fails and the original sentence is shown instead, so the two have to be
    // changed together.
    if (message.find("more than " + std::to_string(kMostSmoothKeys) + " keys") != std::string::npos ||
        message.find("even timing would measure the path at more than") != std::string::npos) {
        return "the path winds too far for a track of at most " + std::to_string(kMostSmoothKeys) +
               " keys a list to follow it: make it shorter or straighter";
    }
    std::string text = message;
    // Strips leading paths one after another: "/path/ease: too long" becomes "too long". A message
    // that starts with a slash but has no ": " is left whole.
    while (text.starts_with("/")) {
        const size_t colon = text.find(": ");
        if (colon == std::string::npos) break;
        text = text.substr(colon + 2);
    }
    return text;
}

bool KeyFinite(const RotationKey& k) {
    return std::isfinite(k.time) && std::isfinite(k.rotation.x) && std::isfinite(k.rotation.y) &&
           std::isfinite(k.rotation.z) && std::isfinite(k.rotation.w);
}
bool KeyFinite(const PositionKey& k) {
    return std::isfinite(k.time) && std::isfinite(k.x) && std::isfinite(k.y) && std::isfinite(k.z);
}
bool KeyFinite(const FovKey& k) { return std::isfinite(k.time) && std::isfinite(k.fov); }

// An empty list passes, so a caller that needs keys must test for that as well, as ResolvePath
// does for rotations.
template <class Key>
bool AllFinite(const std::vector<Key>& keys) {
    return std::all_of(keys.begin(), keys.end(), [](const Key& k) { return KeyFinite(k); });
}

// ---------------------------------------------------------------------------
// JSON
// ---------------------------------------------------------------------------

// A number as JSON text that reads back as the same float: -0 needs a point,
// or it is read as the integer 0.
std::string JsonNumber(float value) {
    if (value == 0 && std::signbit(value)) return "-0.0";
    return FormatFloat(value);
}

std::string JsonNumbers(std::initializer_list<float> values) {
    std::string text = "[";
    for (const float v : values) text += (text.size() > 1 ? ", " : "") + JsonNumber(v);
    return text + "]";
}

// The name's Latin-1 bytes as a JSON string.
std::string JsonString(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += {'\\', c};
        } else if (byte < 0x20 || byte == 0x7F) {
            text += std::string("\\u00") + kHex[byte >> 4] + kHex[byte & 0xF];
        } else if (byte < 0x80) {
            text.push_back(c);
        } else {
            // Latin-1 codes equal the Unicode code points, so bytes from 0x80 up become two bytes
            // of UTF-8: 0xE9 turns into 0xC3 0xA9.
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text + "\"";
}

template <class Key, class Text>
std::string JsonList(const char* name, const std::vector<Key>& keys, Text text) {
    // Starts with a comma, so it can only follow a member already written; PathToBuildJson puts
    // the name first for that reason. The text callback supplies the members after the time,
    // without braces.
    std::string out = ",\n      \"" + std::string(name) + "\": [";
    for (size_t k = 0; k < keys.size(); ++k) {
        out += (k ? ",\n        " : "\n        ") + std::string("{\"time\": ") + JsonNumber(keys[k].time) + ", " +
               text(keys[k]) + "}";
    }
    return out + "\n      ]";
}

// ---------------------------------------------------------------------------
// Opening a track
// ---------------------------------------------------------------------------

constexpr size_t kMostSampledPoses = 20000;  // a longer track is looked at every Nth key time first

// One sampled moment of a track in world space. leave is later than arrive when the same pose
// lasts over several samples.
struct Pose {
    float arrive, leave;  // 1/30 s
    Vec position;
    Quaternion rotation;
    double fov;
};

// The value a list has at time t, after a cut there: the last key at t, else
// the way between its keys playback takes.
template <class Key, class Curve>
auto ValueAt(const std::vector<Key>& keys, const Curve& curve, float t) {
    // Finds the first key later than t, so the one before it is the last of those at t. With key
    // times 0, 30, 30, 60 and t = 30 that is key 2, and the span from key 1 to key 2 is asked for
    // its end. The keys must be sorted by time, and the callers test for an empty list first.
    const auto after = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    if (after != keys.begin() && (after - 1)->time == t) {
        const auto i = static_cast<size_t>(after - keys.begin()) - 1;
        return curve.At(i == 0 ? 0 : i - 1, t);  // at the end of the span into it: the key itself
    }
    return curve.At(t);
}

// A rotation key whose quaternion can be made a rotation.
bool Usable(const RotationKey& k) { return KeyFinite(k) && Length(Q(k.rotation)) > 1e-6; }
bool Usable(const PositionKey& k) { return KeyFinite(k); }
bool Usable(const FovKey& k) { return KeyFinite(k); }

// The keys playback can take from a damaged track: finite, from time 0 on,
// never falling.
template <class Key>
std::vector<Key> UsableKeys(const std::vector<Key>& keys) {
    std::vector<Key> out;
    for (const Key& k : keys) {
        // Each key is compared with the last one kept: times 0, 50, 20, 60 become 0, 50, 60. Equal
        // times stay, because two keys at one time form a cut.
        if (Usable(k) && k.time >= 0 && (out.empty() || k.time >= out.back().time)) out.push_back(k);
    }
    return out;
}

double AngleBetween(const Quaternion& a, const Quaternion& b) {
    // The absolute value makes a quaternion and its negative count as the same rotation, and the
    // cap at 1 keeps rounding from pushing the argument out of the arc cosine's range.
    const double dot = std::min(1.0, std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w));
    return 2 * portable::Acos(dot);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, double u) {
    const HostQuat q = SlerpShorter(ToHost(a), ToHost(b), u);
    return Q(q);
}

// The poses kept when a track has more than `most`: see PathFromTrack.
std::vector<Pose> Thinned(const std::vector<Pose>& poses, size_t most) {
    // Starts from the first and last pose and keeps adding the one that lies furthest from the way
    // between its kept neighbours. The totals of travel, turning and zoom are the scales that make
    // the three kinds of error comparable. Needs at least one pose.
    double length = 0, turn = 0, zoom = 0;
    for (size_t i = 1; i < poses.size(); ++i) {
        length += Distance(poses[i - 1].position, poses[i].position);
        turn += AngleBetween(poses[i - 1].rotation, poses[i].rotation);
        zoom += std::fabs(poses[i].fov - poses[i - 1].fov);
    }
    // How far pose j lies from the way between kept poses a and b.
    const auto error = [&](size_t a, size_t b, size_t j) {
        const Pose &pa = poses[a], &pb = poses[b], &p = poses[j];
        const double span = double(pb.arrive) - pa.leave;
        // The share of time between leaving a and arriving at b. When no time lies between them
        // the share is 0 and pose a itself is the comparison.
        const double u = span > 0 ? (double(p.arrive) - pa.leave) / span : 0;
        const Vec at = {pa.position[0] + (pb.position[0] - pa.position[0]) * u,
                        pa.position[1] + (pb.position[1] - pa.position[1]) * u,
                        pa.position[2] + (pb.position[2] - pa.position[2]) * u};
        // The largest of the three relative errors counts: 5 units off on a way of 100 is 0.05, 9
        // degrees off out of 90 turned is 0.1, so the pose scores 0.1. A quantity that does not
        // change over the whole track is skipped, since its total of 0 cannot be divided by.
        double e = 0;
        if (length > 0) e = std::max(e, Distance(at, p.position) / length);
        if (turn > 0) e = std::max(e, AngleBetween(Slerp(pa.rotation, pb.rotation, u), p.rotation) / turn);
        if (zoom > 0) e = std::max(e, std::fabs(pa.fov + (pb.fov - pa.fov) * u - p.fov) / zoom);
        return e;
    };
    struct Gap {
        double error;
        size_t a, b, worst;
        // The queue yields the largest error first. Among equal errors the gap that starts earlier
        // ranks higher, so the choice does not depend on the queue's inner order.
        bool operator<(const Gap& o) const { return error < o.error || (error == o.error && a > o.a); }
    };
    const auto gap = [&](size_t a, size_t b) {
        // The error of -1 marks a gap with no pose inside. It sinks below the others in the queue,
        // and the loop stops when such a gap reaches the top.
        Gap g{-1, a, b, a};
        for (size_t j = a + 1; j < b; ++j) {
            const double e = error(a, b, j);
            if (e > g.error) g = {e, a, b, j};
        }
        return g;
    };
    std::vector<bool> kept(poses.size(), false);
    kept.front() = kept.back() = true;
    std::priority_queue<Gap> gaps;
    gaps.push(gap(0, poses.size() - 1));
    // The count starts at 2 for the two ends. Keeping a gap's worst pose splits it in two, and
    // just those two parts need measuring again.
    for (size_t count = 2; count < most && !gaps.empty();) {
        const Gap g = gaps.top();
        gaps.pop();
        if (g.error <= 0) break;  // the rest lies on the way between the poses kept
        kept[g.worst] = true;
        ++count;
        gaps.push(gap(g.a, g.worst));
        gaps.push(gap(g.worst, g.b));
    }
    std::vector<Pose> out;
    // Poses were chosen by error, so walking the flags puts them back in order of time.
    for (size_t i = 0; i < poses.size(); ++i) {
        if (kept[i]) out.push_back(poses[i]);
    }
    return out;
}

}  // namespace

// The pose that carries a path's keys back into the world, the reverse of LevelFrame. It also
// accepts a path that has not been checked: without nodes it is the identity, and with an unusable
// first rotation it has yaw 0 at the node's position.
Matrix PathOrigin(const CameraPath& path) {
    Matrix m{};
    m.At(0, 0) = m.At(1, 1) = m.At(2, 2) = 1;
    if (path.nodes.empty()) return m;
    const PathNode& first = path.nodes.front();
    const Heading h = std::isfinite(first.rotation.x + first.rotation.y + first.rotation.z + first.rotation.w) &&
                              Length(Q(first.rotation)) > 0
                          ? HeadingOf(first.rotation)
                          : Heading{};
    // The rows are the frame's right, forward, up and origin in the world. With c = 0 and s = 1 a
    // local (0, 3, 0) lands at (-3, 0, 0) from node 1.
    m.SetRow(0, {float(h.c), float(h.s), 0});
    m.SetRow(1, {float(-h.s), float(h.c), 0});
    m.SetRow(2, {0, 0, 1});
    m.SetRow(3, first.position);
    return m;
}

// On failure ok stays false, error says why and the track is empty; the nodes' times are filled in
// just before success is reported.
ResolvedPath ResolvePath(const CameraPath& path) {
    ResolvedPath resolved;
    Given given;
    resolved.error = MakeGiven(path, given);
    if (!resolved.error.empty()) return resolved;
    std::vector<float> times;
    try {
        resolved.track = Resolve(given.track, given.shaping, given.smoothRate, &times);
    } catch (const BuildError& e) {
        resolved.error = PlainWords(e.what());
        resolved.track = Track{};
        return resolved;
    }
    const Track& t = resolved.track;
    // Finite keys can still overflow a float during shaping, so the finished track is checked
    // again before it is handed out.
    if (t.rotation.empty() || !AllFinite(t.rotation) || !AllFinite(t.position) || !AllFinite(t.fov)) {
        resolved.error = "the path's numbers are beyond what a track can hold";
        resolved.track = Track{};
        return resolved;
    }
    for (size_t i = 0; i < path.nodes.size(); ++i) {
        // Shaping can shift keys in time and insert new ones, so a node's key index does not fit
        // the finished track. It is looked up in times instead, which goes by the keys as they
        // were given.
        resolved.arrive.push_back(times[given.arriveKey[i]]);
        resolved.leave.push_back(times[given.leaveKey[i]]);
    }
    resolved.ok = true;
    return resolved;
}

std::string PathToBuildJson(const CameraPath& path) {
    Given given;
    // A path that is refused gives empty text without a reason; ResolvePath reports the message
    // for the same checks.
    if (!MakeGiven(path, given).empty()) return "";
    const Track& track = given.track;
    std::string text = "{\n  \"tracks\": [\n    {\n      \"name\": " + JsonString(track.name);
    text += JsonList("rotation", track.rotation, [](const RotationKey& k) {
        return "\"quat\": " + JsonNumbers({k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w});
    });
    text += JsonList("position", track.position,
                     [](const PositionKey& k) { return "\"pos\": " + JsonNumbers({k.x, k.y, k.z}); });
    text += JsonList("fov", track.fov, [](const FovKey& k) { return "\"fov\": " + JsonNumber(k.fov); });
    // Smoothing, easing and even timing are written only when the path uses them. Either ease
    // above 0 writes both numbers.
    if (given.smoothRate) text += ",\n      \"smooth\": {\"rate\": " + JsonNumber(float(*given.smoothRate)) + "}";
    if (path.options.easeIn > 0 || path.options.easeOut > 0) {
        text += ",\n      \"ease\": {\"in\": " + JsonNumber(path.options.easeIn) +
                ", \"out\": " + JsonNumber(path.options.easeOut) + "}";
    }
    if (given.shaping.evenTiming) text += ",\n      \"timing\": \"even\"";
    return text + "\n    }\n  ]\n}\n";
}

// Matrix to quaternion. The pose stores the images of the axes as rows, hence the swapped indices
// in r. Four cases exist so that the division is by a component that is not small: no rotation has
// trace 3, so s = 4 and w = 1, while a half turn about the up axis has trace -1 and takes the last
// case, with s = 4 and z = 1.
HostQuat RotationOfPose(const Matrix& pose) {
    // The rotation's element (i, j) is row j's element i of the pose.
    const auto r = [&](int i, int j) { return double(pose.At(j, i)); };
    const double trace = r(0, 0) + r(1, 1) + r(2, 2);
    Quaternion q;
    if (trace > 0) {
        const double s = 2 * std::sqrt(trace + 1);
        q = {(r(2, 1) - r(1, 2)) / s, (r(0, 2) - r(2, 0)) / s, (r(1, 0) - r(0, 1)) / s, s / 4};
    } else if (r(0, 0) >= r(1, 1) && r(0, 0) >= r(2, 2)) {
        // Rounding or a skewed matrix can push the sum slightly below 0, where the square root
        // would not be a number.
        const double s = 2 * std::sqrt(std::max(0.0, 1 + r(0, 0) - r(1, 1) - r(2, 2)));
        q = {s / 4, (r(0, 1) + r(1, 0)) / s, (r(0, 2) + r(2, 0)) / s, (r(2, 1) - r(1, 2)) / s};
    } else if (r(1, 1) >= r(2, 2)) {
        const double s = 2 * std::sqrt(std::max(0.0, 1 + r(1, 1) - r(0, 0) - r(2, 2)));
        q = {(r(0, 1) + r(1, 0)) / s, s / 4, (r(1, 2) + r(2, 1)) / s, (r(0, 2) - r(2, 0)) / s};
    } else {
        const double s = 2 * std::sqrt(std::max(0.0, 1 + r(2, 2) - r(0, 0) - r(1, 1)));
        q = {(r(0, 2) + r(2, 0)) / s, (r(1, 2) + r(2, 1)) / s, s / 4, (r(1, 0) - r(0, 1)) / s};
    }
    const double n = Length(q);
    // A length of 0, or one that is not finite, as a division by s = 0 gives, becomes no rotation
    // at all.
    if (!(n > 0) || !std::isfinite(n)) return {0, 0, 0, 1};
    return ToHost(Normalized(q));
}

// The reverse of RotationOfPose: the rows become the images of the right, forward and up axes. Row
// 3, the position, is left as it was. The quaternion is not normalized here, so one off unit
// length also scales the axes.
void SetPoseRotation(Matrix& pose, const HostQuat& rotation) {
    const double x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    pose.SetRow(0, {float(1 - 2 * (y * y + z * z)), float(2 * (x * y + w * z)), float(2 * (x * z - w * y))});
    pose.SetRow(1, {float(2 * (x * y - w * z)), float(1 - 2 * (x * x + z * z)), float(2 * (y * z + w * x))});
    pose.SetRow(2, {float(2 * (x * z + w * y)), float(2 * (y * z - w * x)), float(1 - 2 * (x * x + y * y))});
}

// Turns a track into editable nodes as seen when it plays from cameraPose; cameraFov fills in when
// the track has no field-of-view keys. Smoothing is off at first, because the nodes are meant to
// repeat the track's own keys.
CameraPath PathFromTrack(const Track& track, const Matrix& cameraPose, float cameraFov) {
    CameraPath path;
    path.name = track.name.substr(0, static_cast<size_t>(kTrackNameMax));
    path.options.timing = PathTiming::kBySegment;
    path.options.smooth = false;

    const std::vector<RotationKey> rotationKeys = UsableKeys(track.rotation);
    const std::vector<PositionKey> positionKeys = UsableKeys(track.position);
    const std::vector<FovKey> fovKeys = UsableKeys(track.fov);
    // Playback ends at the last rotation key.
    float end = rotationKeys.empty() ? 0 : rotationKeys.back().time;
    // With no rotation keys to set the end, the later of the last position key and the last
    // field-of-view key does.
    if (rotationKeys.empty()) {
        for (const float t : {positionKeys.empty() ? 0.0f : positionKeys.back().time,
                              fovKeys.empty() ? 0.0f : fovKeys.back().time}) {
            end = std::max(end, t);
        }
    }
    // Time 0 is included even if the first key comes later, so the path starts where playback
    // does. The times of all three lists are merged, and those after the end are cut: with the
    // last rotation key at 90, a position key at 120 is dropped.
    std::vector<float> times{0};
    for (const RotationKey& k : rotationKeys) times.push_back(k.time);
    for (const PositionKey& k : positionKeys) times.push_back(k.time);
    for (const FovKey& k : fovKeys) times.push_back(k.time);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    times.erase(std::upper_bound(times.begin(), times.end(), end), times.end());
    // Keys less than a millisecond apart are one node (the later one's pose,
    // the last one always kept).
    constexpr double kShortest = kShortestPathSegment * kTimeUnitsPerSecond * 1.001;  // a float's rounding clear of it
    std::vector<float> spaced;
    for (const float t : times) {
        if (!spaced.empty() && double(t) - spaced.back() < kShortest) {
            // The later time replaces the earlier one, except for the first entry, which must stay
            // at 0. Times 0, 10, 10.01, 20 become 0, 10.01, 20.
            if (spaced.size() > 1) spaced.back() = t;
            continue;
        }
        spaced.push_back(t);
    }
    if (spaced.size() > 1 && double(spaced.back()) - spaced[spaced.size() - 2] < kShortest) spaced.pop_back();
    if (spaced.size() > kMostSampledPoses) {
        std::vector<float> every;
        // Spreads the picks evenly by index from the first time to the last. With 39,999 times the
        // step is 2 and every second one is taken; the step is above 1 here, so no time is picked
        // twice.
        const double step = double(spaced.size() - 1) / double(kMostSampledPoses - 1);
        for (size_t k = 0; k < kMostSampledPoses; ++k) every.push_back(spaced[static_cast<size_t>(std::floor(k * step + 0.5))]);
        spaced = std::move(every);
    }

    const PositionCurve positions(positionKeys, false);
    const RotationCurve rotations(rotationKeys);
    const FovCurve fovs(fovKeys, false);
    const Quaternion camera = Q(RotationOfPose(cameraPose));
    std::vector<Pose> poses;
    for (const float t : spaced) {
        Pose pose{t, t, {}, {0, 0, 0, 1}, cameraFov};
        const Point p = positionKeys.empty() ? Point{0, 0, 0} : ValueAt(positionKeys, positions, t);
        for (int axis = 0; axis < 3; ++axis) {
            // The key's point is measured along the camera's axes, which are rows 0 to 2, and then
            // moved by row 3. A track without position keys stays at the camera's own place.
            pose.position[axis] = p[0] * cameraPose.At(0, axis) + p[1] * cameraPose.At(1, axis) +
                                  p[2] * cameraPose.At(2, axis) + cameraPose.At(3, axis);
        }
        const Quaternion key = rotationKeys.empty() ? Quaternion{0, 0, 0, 1} : Q(ValueAt(rotationKeys, rotations, t));
        // The camera goes on the left because the key turns within the camera's frame; it is the
        // counterpart of LevelFrame's product with the inverse.
        pose.rotation = Multiply(camera, key);
        // A key far from unit length (a damaged file) is made a rotation;
        // others are kept as they are, so that the keys come back exactly.
        if (std::fabs(1 - Length(pose.rotation)) > kUnitLengthTolerance / 2) pose.rotation = Normalized(pose.rotation);
        if (!fovKeys.empty()) pose.fov = ValueAt(fovKeys, fovs, t);
        // The same pose again holds the node before.
        if (!poses.empty()) {
            Pose& last = poses.back();
            // Rotation and field of view are compared as the floats a node stores, so differences
            // a node could not show do not split a hold. Equal poses at 0, 30 and 60 become one
            // that arrives at 0 and leaves at 60.
            const HostQuat a = ToHost(last.rotation), b = ToHost(pose.rotation);
            if (last.position == pose.position && a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w &&
                float(last.fov) == float(pose.fov)) {
                last.leave = t;
                continue;
            }
        }
        poses.push_back(pose);
    }
    const bool thin = poses.size() > kMostNodesFromTrack;
    if (thin) poses = Thinned(poses, kMostNodesFromTrack);
    // Thinning leaves out poses between the kept ones, so smoothing is switched on to round the
    // way through those that remain. An unthinned track keeps it off.
    path.options.smooth = thin;

    for (size_t i = 0; i < poses.size(); ++i) {
        const Pose& p = poses[i];
        PathNode node{};
        node.position = {float(p.position[0]), float(p.position[1]), float(p.position[2])};
        node.rotation = ToHost(p.rotation);
        node.fov = float(p.fov);
        // The hold runs from arrive to leave, and the seconds from leave to the next arrive.
        // Arriving at 30, leaving at 90 and reaching the next node at 120 gives a hold of 2 s and
        // 1 s of travel; the last node gets 0.
        node.hold = float((double(p.leave) - p.arrive) / kTimeUnitsPerSecond);
        node.seconds = i + 1 < poses.size() ? float((double(poses[i + 1].arrive) - p.leave) / kTimeUnitsPerSecond) : 0;
        path.nodes.push_back(node);
    }
    return path;
}

}  // namespace pxr

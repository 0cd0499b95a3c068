// Camera paths: nodes resolved into a track by the steps `pxr build` takes,
// played as the plug-in plays it from the path's level origin, refused in
// plain words, and tracks opened as paths. Expected values are worked out by
// hand from the nodes, never with the code under test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "camera_path.h"
#include "playback_samples.h"
#include "pxr_json.h"
#include "rotation.h"

namespace {

using pxr::CameraPath;
using pxr::PathNode;
using pxr::PathTiming;

constexpr double kDeg = 3.14159265358979323846 / 180;

PathNode Node(float x, float y, float z, double pitch, double roll, double yaw, float fov = 70, float seconds = 2,
              float hold = 0) {
    return {{x, y, z}, pxr::QuaternionFromAngles(pitch, roll, yaw), fov, seconds, hold};
}

// Five nodes around a square, turning, rising, zooming and holding once.
CameraPath Tour() {
    CameraPath path;
    path.name = "tour";
    path.nodes = {Node(100, 200, 10, -10, 0, 40, 70, 2), Node(80, 230, 14, 0, 5, 90, 60, 3, 1.5f),
                  Node(40, 225, 20, -20, 0, 150, 50, 1.5f), Node(30, 190, 18, 10, -5, 200, 65, 2.5f),
                  Node(60, 170, 12, 0, 0, 270, 75, 0)};
    return path;
}

std::string FileBytes(const pxr::Track& track) {
    pxr::File file;
    file.tracks.push_back(track);
    return pxr::Write(file);
}

// The world point and view direction of a track-local pose played from `origin`.
std::array<double, 3> FromOrigin(const Matrix& origin, const Vector3& local, bool point) {
    std::array<double, 3> w{};
    for (int a = 0; a < 3; ++a) {
        w[a] = double(local.x) * origin.At(0, a) + double(local.y) * origin.At(1, a) + double(local.z) * origin.At(2, a) +
               (point ? origin.At(3, a) : 0.0);
    }
    return w;
}

// Where a unit quaternion points the camera: the image of the forward axis.
std::array<double, 3> ForwardOf(const HostQuat& q) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    return {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
}

double Gap(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The track sampled at `times` (1/30 s) by the plug-in's own playback.
std::vector<pxr::PlaybackSample> PlayedAtTimes(const pxr::Track& track, const std::vector<float>& times) {
    const std::vector<pxr::PlaybackSample> all = pxr::SamplePlayback(track, 1, times);
    std::vector<pxr::PlaybackSample> picked;
    for (const float t : times) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const auto& s) { return std::fabs(s.time - t) < 1e-4; });
        EXPECT_NE(it, all.end()) << "no sample at " << t;
        if (it != all.end()) picked.push_back(*it);
    }
    return picked;
}

// Units per second over each 1/240 s of playback, but those across one of
// `corners` (1/30 s), where the chord cuts a straight path's corner.
std::vector<double> PathSpeeds(const pxr::Track& track, const std::vector<float>& corners = {}) {
    std::vector<float> times;
    const double end = track.rotation.back().time;
    for (double t = 0; t <= end; t += 30.0 / 240) times.push_back(static_cast<float>(t));
    const std::vector<pxr::PlaybackSample> s = PlayedAtTimes(track, times);
    std::vector<double> speeds;
    for (size_t i = 1; i < s.size(); ++i) {
        const bool across = std::any_of(corners.begin(), corners.end(),
                                        [&](float c) { return c > s[i - 1].time && c < s[i].time; });
        if (across) continue;
        const double d = Gap({s[i].position.x, s[i].position.y, s[i].position.z},
                             {s[i - 1].position.x, s[i - 1].position.y, s[i - 1].position.z});
        speeds.push_back(d / (double(s[i].time) - s[i - 1].time) * 30);
    }
    return speeds;
}

// ---------------------------------------------------------------------------
// One code path with pxr build
// ---------------------------------------------------------------------------

TEST(CameraPath, ResolvesToTheBytesPxrBuildMakesOfItsJson) {
    struct Case {
        const char* what;
        void (*change)(CameraPath&);
    };
    const Case cases[] = {
        {"smooth, by segment, a hold", [](CameraPath&) {}},
        {"straight", [](CameraPath& p) { p.options.smooth = false; }},
        {"eased", [](CameraPath& p) { p.options.easeIn = 1.5f, p.options.easeOut = 0.75f; }},
        {"even speed", [](CameraPath& p) { p.options.timing = PathTiming::kEvenSpeed, p.options.totalSeconds = 9; }},
        {"even, eased, straight",
         [](CameraPath& p) {
             p.options.timing = PathTiming::kEvenSpeed, p.options.easeIn = 1, p.options.easeOut = 2;
             p.options.smooth = false;
         }},
        {"long turns kept, straight", [](CameraPath& p) { p.options.shortTurns = false, p.options.smooth = false; }},
        {"a name to escape", [](CameraPath& p) { p.name = "\"q\\\x01\xE9"; }},
        {"numbers at a float's ends",
         [](CameraPath& p) {
             p.nodes[0].position = {0, 0, 0}, p.nodes[0].rotation = {0, 0, 0, 1};
             p.nodes[1].position = {1e-40f, -3e-39f, 1e-45f}, p.nodes[2].position = {-0.0f, 2e38f, 1};
             p.options.smooth = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CameraPath path = Tour();
        path.nodes[3].rotation = {-path.nodes[3].rotation.x, -path.nodes[3].rotation.y, -path.nodes[3].rotation.z,
                                  -path.nodes[3].rotation.w};  // the same pose the other way round
        c.change(path);
        const pxr::ResolvedPath resolved = pxr::ResolvePath(path);
        ASSERT_TRUE(resolved.ok) << resolved.error;
        const std::string json = pxr::PathToBuildJson(path);
        const pxr::File built = pxr::FromJsonText(json);
        ASSERT_EQ(built.tracks.size(), 1u);
        EXPECT_EQ(FileBytes(resolved.track), pxr::Write(built)) << json;
    }
}

// Node 1 looks along -X (yaw 90), level: the frame's right is world +Y and its
// forward world -X, so a node at world offset (dx, dy, dz) from node 1 lies at
// (dy, -dx, dz) in it.
TEST(CameraPath, WritesTheNodesInNodeOnesLevelFrame) {
    CameraPath path;
    path.name = "level";
    path.options.smooth = false;
    path.nodes = {
        Node(100, 200, 10, 0, 0, 90, 70, 2),           // the origin
        Node(90, 205, 12, -30, 0, 90, 60, 3, 1),       // offset (-10, 5, 2): right 5, forward 10, up 2; pitched down 30
        Node(80, 190, 10, 0, 0, 180, 70, 0),           // offset (-20, -10, 0): right -10, forward 20; turned 90 left
    };
    // Rotations in the frame: node 2 only its pitch, qx(-30) = (sin -15, 0, 0, cos 15);
    // node 3 a yaw of 90, (0, 0, sin 45, cos 45). Node 2 holds from 2 s to 3 s, node 3 comes at 6 s.
    const std::string byHand = R"({"tracks": [{"name": "level",
        "rotation": [{"time": 0, "quat": [0, 0, 0, 1]},
                     {"time": 60, "quat": [-0.25881904, 0, 0, 0.9659258]},
                     {"time": 90, "quat": [-0.25881904, 0, 0, 0.9659258]},
                     {"time": 180, "quat": [0, 0, 0.70710677, 0.70710677]}],
        "position": [{"time": 0, "pos": [0, 0, 0]}, {"time": 60, "pos": [5, 10, 2]},
                     {"time": 90, "pos": [5, 10, 2]}, {"time": 180, "pos": [-10, 20, 0]}],
        "fov": [{"time": 0, "fov": 70}, {"time": 60, "fov": 60}, {"time": 90, "fov": 60}, {"time": 180, "fov": 70}]}]})";
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "straight");
        path.options.smooth = smooth;
        std::string json = byHand;
        if (smooth) json.insert(json.rfind("}]}"), R"(, "smooth": {"rate": 30})");
        const pxr::Track want = pxr::FromJsonText(json).tracks.at(0);
        const pxr::ResolvedPath got = pxr::ResolvePath(path);
        ASSERT_TRUE(got.ok) << got.error;
        ASSERT_EQ(got.track.rotation.size(), want.rotation.size());
        ASSERT_EQ(got.track.position.size(), want.position.size());
        ASSERT_EQ(got.track.fov.size(), want.fov.size());
        for (size_t k = 0; k < want.position.size(); ++k) {
            const PositionKey &a = got.track.position[k], &b = want.position[k];
            EXPECT_EQ(a.time, b.time);
            EXPECT_NEAR(a.x, b.x, 2e-5);
            EXPECT_NEAR(a.y, b.y, 2e-5);
            EXPECT_NEAR(a.z, b.z, 2e-5);
        }
        for (size_t k = 0; k < want.rotation.size(); ++k) {
            const HostQuat &a = got.track.rotation[k].rotation, &b = want.rotation[k].rotation;
            EXPECT_EQ(got.track.rotation[k].time, want.rotation[k].time);
            EXPECT_NEAR(a.x, b.x, 1e-6);
            EXPECT_NEAR(a.y, b.y, 1e-6);
            EXPECT_NEAR(a.z, b.z, 1e-6);
            EXPECT_NEAR(a.w, b.w, 1e-6);
        }
        for (size_t k = 0; k < want.fov.size(); ++k) EXPECT_NEAR(got.track.fov[k].fov, want.fov[k].fov, 1e-5);
        EXPECT_EQ(got.arrive, (std::vector<float>{0, 60, 180}));
        EXPECT_EQ(got.leave, (std::vector<float>{0, 90, 180}));
    }
    // The frame itself: right (0, 1, 0), forward (-1, 0, 0), up, node 1's place.
    const Matrix origin = pxr::PathOrigin(path);
    const float want[4][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {100, 200, 10}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(origin.At(r, c), want[r][c], 1e-6) << r << "," << c;
    }
}

// Node 1 turned right round (yaw 180, the quaternion (0, 0, 1, 0)): the frame's
// right is world -X and its forward world -Y, and every number below is exact,
// so the track is the hand-written one to the last bit.
TEST(CameraPath, WritesTheHandWorkedTrackExactly) {
    CameraPath path;
    path.name = "about";
    path.options.smooth = false;
    // Node 2: yaw 180, then pitched down 30: (0, 0, 1, 0) (sin -15, 0, 0, cos 15) = (0, sin -15, cos 15, 0).
    path.nodes = {{{100, 200, 10}, {0, 0, 1, 0}, 70, 1.5f, 0.5f},
                  {{90, 205, 12}, {0, -0.25881904f, 0.9659258f, 0}, 55, 2, 0},
                  {{104, 196, 9}, {0, 0, 1, 0}, 70, 0, 0}};
    // Offsets (-10, 5, 2) and (4, -4, -1) seen along right (-1, 0, 0),
    // forward (0, -1, 0) and up; node 2 keeps only its pitch. Node 1 holds
    // 0.5 s, node 2 comes 1.5 s later (60) and node 3 2 s after that (120).
    const std::string byHand = R"({"tracks": [{"name": "about",
        "rotation": [{"time": 0, "quat": [0, 0, 0, 1]}, {"time": 15, "quat": [0, 0, 0, 1]},
                     {"time": 60, "quat": [-0.25881904, 0, 0, 0.9659258]}, {"time": 120, "quat": [0, 0, 0, 1]}],
        "position": [{"time": 0, "pos": [0, 0, 0]}, {"time": 15, "pos": [0, 0, 0]},
                     {"time": 60, "pos": [10, -5, 2]}, {"time": 120, "pos": [-4, 4, -1]}],
        "fov": [{"time": 0, "fov": 70}, {"time": 15, "fov": 70}, {"time": 60, "fov": 55}, {"time": 120, "fov": 70}]}]})";
    const pxr::ResolvedPath got = pxr::ResolvePath(path);
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(FileBytes(got.track), pxr::Write(pxr::FromJsonText(byHand))) << pxr::PathToBuildJson(path);
    path.options.smooth = true;
    path.options.easeIn = 1;
    EXPECT_EQ(FileBytes(pxr::ResolvePath(path).track),
              pxr::Write(pxr::FromJsonText(byHand.substr(0, byHand.size() - 3) +
                                           R"(, "smooth": {"rate": 30}, "ease": {"in": 1, "out": 0}}]})")));
}

// Looking straight down or up there is no level view direction: the heading
// is the one the node had before it tilted, yaw 30: forward (-sin 30, cos 30).
TEST(CameraPath, HeadingOfANodeLookingStraightDownOrUp) {
    for (const double pitch : {-90.0, 90.0, 20.0, -89.9999}) {
        for (const double roll : {0.0, 25.0}) {
            SCOPED_TRACE("pitch " + std::to_string(pitch) + " roll " + std::to_string(roll));
            CameraPath path;
            path.nodes = {Node(1, 2, 3, pitch, pitch == 20 ? roll : 0, 30)};
            const Matrix origin = pxr::PathOrigin(path);
            EXPECT_NEAR(origin.At(1, 0), -0.5, 1e-5);
            EXPECT_NEAR(origin.At(1, 1), 0.8660254, 1e-5);
            EXPECT_EQ(origin.At(1, 2), 0);
            EXPECT_NEAR(origin.At(0, 0), 0.8660254, 1e-5);
            EXPECT_NEAR(origin.At(0, 1), 0.5, 1e-5);
            EXPECT_EQ(origin.At(2, 2), 1);
            EXPECT_EQ(origin.At(3, 2), 3);
        }
    }
}

// ---------------------------------------------------------------------------
// What playback makes of it
// ---------------------------------------------------------------------------

TEST(CameraPath, PlaybackPassesThroughEveryNodeAtItsTime) {
    struct Case {
        const char* what;
        void (*change)(CameraPath&);
    };
    const Case cases[] = {
        {"smooth", [](CameraPath&) {}},
        {"straight", [](CameraPath& p) { p.options.smooth = false; }},
        {"eased", [](CameraPath& p) { p.options.easeIn = 2, p.options.easeOut = 1; }},
        {"even speed", [](CameraPath& p) { p.options.timing = PathTiming::kEvenSpeed, p.options.totalSeconds = 7; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CameraPath path = Tour();
        c.change(path);
        const pxr::ResolvedPath resolved = pxr::ResolvePath(path);
        ASSERT_TRUE(resolved.ok) << resolved.error;
        ASSERT_EQ(resolved.arrive.size(), path.nodes.size());
        const Matrix origin = pxr::PathOrigin(path);
        std::vector<float> times = resolved.arrive;
        times.insert(times.end(), resolved.leave.begin(), resolved.leave.end());
        const std::vector<pxr::PlaybackSample> played = PlayedAtTimes(resolved.track, times);
        ASSERT_EQ(played.size(), times.size());
        for (size_t k = 0; k < times.size(); ++k) {
            const PathNode& n = path.nodes[k % path.nodes.size()];
            SCOPED_TRACE("node " + std::to_string(k % path.nodes.size() + 1) + (k < path.nodes.size() ? " arriving" : " leaving"));
            EXPECT_LT(Gap(FromOrigin(origin, played[k].position, true), {n.position.x, n.position.y, n.position.z}), 1e-3);
            EXPECT_LT(Gap(FromOrigin(origin, played[k].forward, false), ForwardOf(n.rotation)), 1e-3);
            ASSERT_TRUE(played[k].fov.has_value());
            EXPECT_NEAR(*played[k].fov, n.fov, 1e-3);
        }
    }
}

TEST(CameraPath, ByItsOwnSecondsEachNodeComesWhenItsSecondsAndHoldsSay) {
    const pxr::ResolvedPath resolved = pxr::ResolvePath(Tour());
    ASSERT_TRUE(resolved.ok) << resolved.error;
    // 2 s, then 3 s to node 3 after node 2's hold of 1.5 s, then 1.5 s and 2.5 s.
    EXPECT_EQ(resolved.arrive, (std::vector<float>{0, 60, 195, 240, 315}));
    EXPECT_EQ(resolved.leave, (std::vector<float>{0, 105, 195, 240, 315}));
    EXPECT_EQ(resolved.track.rotation.back().time, 315);
}

TEST(CameraPath, AHoldKeepsThePose) {
    const CameraPath path = Tour();  // node 2 holds 1.5 s
    const pxr::ResolvedPath resolved = pxr::ResolvePath(path);
    ASSERT_TRUE(resolved.ok) << resolved.error;
    std::vector<float> times;
    for (float t = resolved.arrive[1]; t <= resolved.leave[1]; t += 1.5f) times.push_back(t);
    const std::vector<pxr::PlaybackSample> held = PlayedAtTimes(resolved.track, times);
    ASSERT_EQ(held.size(), 31u);
    for (const pxr::PlaybackSample& s : held) {
        EXPECT_LT(Gap({s.position.x, s.position.y, s.position.z},
                      {held[0].position.x, held[0].position.y, held[0].position.z}), 1e-5) << s.time;
        EXPECT_LT(Gap({s.forward.x, s.forward.y, s.forward.z}, {held[0].forward.x, held[0].forward.y, held[0].forward.z}),
                  1e-5) << s.time;
        EXPECT_NEAR(*s.fov, 60, 1e-4);
    }
}

TEST(CameraPath, EaseStartsAndEndsAtRest) {
    CameraPath path = Tour();
    path.nodes[1].hold = 0;
    const double plain = PathSpeeds(pxr::ResolvePath(path).track).front();
    path.options.easeIn = 1;
    path.options.easeOut = 1;
    const std::vector<double> speeds = PathSpeeds(pxr::ResolvePath(path).track);
    const double mean = std::accumulate(speeds.begin(), speeds.end(), 0.0) / double(speeds.size());
    EXPECT_GT(plain, 0.5 * mean);  // without the ease it sets off at once
    EXPECT_LT(speeds.front(), 0.01 * mean);
    EXPECT_LT(speeds.back(), 0.01 * mean);
    // Over the first of the ramp's second: speed rises as 3u^2 - 2u^3 does.
    EXPECT_LT(speeds[10], speeds[60]);
}

TEST(CameraPath, EvenSpeedIsOneSpeedWithinOnePercent) {
    for (const bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "straight");
        CameraPath path;
        path.options.timing = PathTiming::kEvenSpeed;
        path.options.totalSeconds = 6;
        path.options.smooth = smooth;
        // Badly spaced: 2, 30 and 6 units apart, each with its own 1 s.
        path.nodes = {Node(0, 0, 0, 0, 0, 0, 70, 1), Node(2, 0, 0, 0, 0, 10, 70, 1), Node(2, 30, 0, 0, 0, 20, 70, 1),
                      Node(8, 30, 1, 0, 0, 30, 70, 1)};
        const pxr::ResolvedPath resolved = pxr::ResolvePath(path);
        ASSERT_TRUE(resolved.ok) << resolved.error;
        EXPECT_EQ(resolved.track.rotation.back().time, 180);
        const std::vector<double> speeds = PathSpeeds(resolved.track, resolved.arrive);
        ASSERT_GT(speeds.size(), 1400u);
        // Straight: 2 + 30 + sqrt(6^2 + 1) units in 6 s. Smooth: a little more, at one speed.
        const double mean = smooth ? std::accumulate(speeds.begin(), speeds.end(), 0.0) / double(speeds.size())
                                   : (2 + 30 + std::sqrt(37.0)) / 6;
        for (size_t i = 0; i < speeds.size(); ++i) EXPECT_NEAR(speeds[i] / mean, 1, 0.01) << "window " << i;
    }
}

TEST(CameraPath, ShortTurnsMatchTheQuaternionsSigns) {
    CameraPath path;
    path.options.smooth = false;
    const HostQuat yaw20 = pxr::QuaternionFromAngles(0, 0, 20);
    path.nodes = {Node(0, 0, 0, 0, 0, 0), Node(1, 0, 0, 0, 0, 20), Node(2, 0, 0, 0, 0, 40)};
    path.nodes[1].rotation = {-yaw20.x, -yaw20.y, -yaw20.z, -yaw20.w};  // yaw 20 written the long way round
    for (const bool shortTurns : {true, false}) {
        path.options.shortTurns = shortTurns;
        const pxr::ResolvedPath resolved = pxr::ResolvePath(path);
        ASSERT_TRUE(resolved.ok) << resolved.error;
        const std::vector<RotationKey>& keys = resolved.track.rotation;
        ASSERT_EQ(keys.size(), 3u);
        EXPECT_EQ(keys[1].rotation.w, shortTurns ? yaw20.w : -yaw20.w);
        EXPECT_EQ(keys[1].rotation.z, shortTurns ? yaw20.z : -yaw20.z);
        EXPECT_GT(keys[2].rotation.w, 0);
    }
}

// ---------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------

TEST(CameraPath, RefusesInPlainWordsAndNeverMakesANaN) {
    struct Case {
        void (*change)(CameraPath&);
        const char* error;
    };
    const Case cases[] = {
        {[](CameraPath& p) { p.nodes.clear(); }, "a path needs two nodes or more: it has none"},
        {[](CameraPath& p) { p.nodes.resize(1); }, "a path needs two nodes or more: it has one"},
        {[](CameraPath& p) { p.nodes[2].position = p.nodes[1].position, p.nodes[1].seconds = 0, p.nodes[1].hold = 0; },
         "nodes 2 and 3 are at one place at one time: delete one, or give it time"},
        {[](CameraPath& p) { p.nodes[1].seconds = 0.0005f; },
         "node 3 comes 0.0005 s after node 2, less than a millisecond"},
        {[](CameraPath& p) { p.nodes[1].seconds = -1; }, "node 2's time to the next node, -1 s, is below 0"},
        {[](CameraPath& p) { p.nodes[0].hold = 0.0002f; }, "node 1's hold of 0.0002 s is shorter than a millisecond"},
        {[](CameraPath& p) { p.nodes[0].hold = -2; }, "node 1's hold of -2 s is below 0"},
        {[](CameraPath& p) { p.options.timing = PathTiming::kEvenSpeed, p.options.totalSeconds = 0; },
         "a total duration of 0 s: the path needs time to move"},
        {[](CameraPath& p) { p.nodes[3].seconds = 3000, p.nodes[0].hold = 594; },
         "the path lasts 3602 s, longer than an hour (3600 s)"},
        {[](CameraPath& p) { p.options.timing = PathTiming::kEvenSpeed, p.options.totalSeconds = 3600, p.nodes[4].hold = 1; },
         "the path lasts 3602.5 s, longer than an hour (3600 s)"},
        {[](CameraPath& p) {
             p.options.timing = PathTiming::kEvenSpeed;
             p.nodes[2].position = p.nodes[1].position;
         },
         "nodes 2 and 3 are at one place: at even speed no time passes between them (delete one, or hold at it)"},
        {[](CameraPath& p) {
             p.options.timing = PathTiming::kEvenSpeed, p.options.totalSeconds = 1;
             p.nodes[2].position.x = p.nodes[1].position.x + 0.0001f;
             p.nodes[2].position.y = p.nodes[1].position.y;
             p.nodes[2].position.z = p.nodes[1].position.z;
         },
         "at even speed node 3 would come"},
        {[](CameraPath& p) { p.options.easeIn = 6, p.options.easeOut = 5; },
         "easing in over 6 s and out over 5 s takes longer than the path's 10.5 s"},
        {[](CameraPath& p) { p.options.easeOut = -1; }, "an ease below 0 s"},
        {[](CameraPath& p) { p.nodes[1].position.y = std::numeric_limits<float>::quiet_NaN(); },
         "node 2 has a number that is not finite"},
        {[](CameraPath& p) { p.nodes[4].seconds = std::numeric_limits<float>::infinity(); },
         "node 5 has a number that is not finite"},
        {[](CameraPath& p) { p.options.easeIn = std::numeric_limits<float>::quiet_NaN(); },
         "an option's number is not finite"},
        {[](CameraPath& p) { p.nodes[2].rotation = {0, 0, 0, 2}; },
         "node 3's rotation is not a rotation (its quaternion's length is 2)"},
        {[](CameraPath& p) { p.nodes[2].fov = 180; }, "node 3's field of view of 180 degrees is not between 0 and 180"},
        {[](CameraPath& p) { p.name = std::string(31, 'a'); }, "the name is 31 bytes long, more than 30"},
        {[](CameraPath& p) { p.nodes[1].position = {3e38f, -3e38f, 0}; }, "node 2 is too far from node 1"},
    };
    // At the bounds themselves a path is made: eases as long as the path, a
    // node a millisecond after the one before.
    CameraPath bounds = Tour();
    bounds.options.easeIn = 6;
    bounds.options.easeOut = 4.5f;
    EXPECT_TRUE(pxr::ResolvePath(bounds).ok) << pxr::ResolvePath(bounds).error;
    bounds = Tour();
    bounds.nodes[1].seconds = 0.001f;
    bounds.nodes[2].hold = 0.001f;
    EXPECT_TRUE(pxr::ResolvePath(bounds).ok) << pxr::ResolvePath(bounds).error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        CameraPath path = Tour();
        c.change(path);
        const pxr::ResolvedPath resolved = pxr::ResolvePath(path);
        EXPECT_FALSE(resolved.ok);
        EXPECT_NE(resolved.error.find(c.error), std::string::npos) << resolved.error;
        EXPECT_EQ(resolved.error.find('\n'), std::string::npos);
        EXPECT_FALSE(resolved.error.starts_with("/")) << resolved.error;
        EXPECT_TRUE(resolved.track.rotation.empty());
        EXPECT_EQ(pxr::PathToBuildJson(path), "");
    }
}

// ---------------------------------------------------------------------------
// A track opened as a path
// ---------------------------------------------------------------------------

// Three keys a second and two apart, keys the tool would have written: node 1
// at the origin, pitched but not turned, so its level frame is the track's.
pxr::Track ThreeKeys() {
    pxr::Track track;
    track.name = "three";
    track.rotation = {{0, pxr::QuaternionFromAngles(10, 0, 0)},
                      {30, pxr::QuaternionFromAngles(5, 0, 30)},
                      {90, pxr::QuaternionFromAngles(0, 0, 60)}};
    track.position = {{0, 0, 0, 0}, {30, 3, 4, 1}, {90, 6, 10, -2}};
    track.fov = {{0, 70}, {30, 50}, {90, 60}};
    return track;
}

Matrix Identity() {
    Matrix m{};
    m.At(0, 0) = m.At(1, 1) = m.At(2, 2) = 1;
    return m;
}

// A camera pose by the convention's own formula: rows right, forward, up of
// Rz(yaw) Rx(pitch), then the place.
Matrix CameraAt(double pitch, double yaw, Vector3 place) {
    const double p = pitch * kDeg, y = yaw * kDeg;
    Matrix m{};
    m.SetRow(0, {float(std::cos(y)), float(std::sin(y)), 0});
    m.SetRow(1, {float(-std::cos(p) * std::sin(y)), float(std::cos(p) * std::cos(y)), float(std::sin(p))});
    m.SetRow(2, {float(std::sin(p) * std::sin(y)), float(-std::sin(p) * std::cos(y)), float(std::cos(p))});
    m.SetRow(3, place);
    return m;
}

TEST(CameraPathFromTrack, AStraightTrackResolvesBackIntoItself) {
    const pxr::Track track = ThreeKeys();
    const CameraPath path = pxr::PathFromTrack(track, Identity());
    ASSERT_EQ(path.nodes.size(), 3u);
    EXPECT_EQ(path.name, "three");
    EXPECT_FALSE(path.options.smooth);
    EXPECT_EQ(path.nodes[0].seconds, 1);
    EXPECT_EQ(path.nodes[1].seconds, 2);
    const pxr::ResolvedPath resolved = pxr::ResolvePath(path);
    ASSERT_TRUE(resolved.ok) << resolved.error;
    EXPECT_EQ(FileBytes(resolved.track), FileBytes(track));
}

TEST(CameraPathFromTrack, NodesAreThePosesTheTrackPlaysFromTheCamera) {
    const pxr::Track track = ThreeKeys();
    const Matrix camera = CameraAt(20, 50, {500, -300, 20});
    const CameraPath path = pxr::PathFromTrack(track, camera);
    ASSERT_EQ(path.nodes.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const PositionKey& p = track.position[k];
        const std::array<double, 3> want = FromOrigin(camera, {p.x, p.y, p.z}, true);
        EXPECT_LT(Gap({path.nodes[k].position.x, path.nodes[k].position.y, path.nodes[k].position.z}, want), 1e-4);
        // The key's forward turned by the camera: the camera's rows applied to it.
        const std::array<double, 3> keyForward = ForwardOf(track.rotation[k].rotation);
        const std::array<double, 3> wantForward =
            FromOrigin(camera, {float(keyForward[0]), float(keyForward[1]), float(keyForward[2])}, false);
        EXPECT_LT(Gap(ForwardOf(path.nodes[k].rotation), wantForward), 1e-5);
        EXPECT_EQ(path.nodes[k].fov, track.fov[k].fov);
    }
    // Played level from the path's origin, the path goes where the track went.
    const pxr::ResolvedPath resolved = pxr::ResolvePath(path);
    ASSERT_TRUE(resolved.ok) << resolved.error;
    const std::vector<pxr::PlaybackSample> original = PlayedAtTimes(track, {15, 45, 75});
    const std::vector<pxr::PlaybackSample> again = PlayedAtTimes(resolved.track, {15, 45, 75});
    const Matrix origin = pxr::PathOrigin(path);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_LT(Gap(FromOrigin(origin, again[k].position, true), FromOrigin(camera, original[k].position, true)), 1e-3);
        EXPECT_LT(Gap(FromOrigin(origin, again[k].forward, false), FromOrigin(camera, original[k].forward, false)), 1e-4);
    }
}

TEST(CameraPathFromTrack, KeysAtOnePoseBecomeAHold) {
    pxr::Track track = ThreeKeys();
    track.rotation.insert(track.rotation.begin() + 1, {15, track.rotation[0].rotation});
    track.position.insert(track.position.begin() + 1, {15, 0, 0, 0});
    track.fov.insert(track.fov.begin() + 1, {15, 70});
    const CameraPath path = pxr::PathFromTrack(track, Identity());
    ASSERT_EQ(path.nodes.size(), 3u);
    EXPECT_EQ(path.nodes[0].hold, 0.5f);
    EXPECT_EQ(path.nodes[0].seconds, 0.5f);
}

// 100 s recorded at 30 keys a second: 50 s straight on at one speed, then 50 s
// round a circle of radius 20, turning with it. The straight half needs no
// node between its ends; the circle gets the rest.
TEST(CameraPathFromTrack, ALongTrackIsThinnedWhereItTurns) {
    pxr::Track track;
    track.name = "take";
    for (int i = 0; i <= 3000; ++i) {
        const auto t = static_cast<float>(i);
        double x = 0, y = i * 0.1, heading = 0;
        if (i > 1500) {
            const double a = (i - 1500) / 1500.0 * 2 * 3.14159265358979;
            x = -20 + 20 * std::cos(a);
            y = 150 + 20 * std::sin(a);
            heading = a / kDeg;
        }
        track.position.push_back({t, float(x), float(y), 0});
        track.rotation.push_back({t, pxr::QuaternionFromAngles(0, 0, heading)});
    }
    const CameraPath path = pxr::PathFromTrack(track, Identity());
    EXPECT_EQ(path.nodes.size(), pxr::kMostNodesFromTrack);
    EXPECT_TRUE(path.options.smooth);
    EXPECT_EQ(path.nodes.front().position.y, 0);
    EXPECT_NEAR(path.nodes.back().position.x, 0, 1e-4);
    EXPECT_NEAR(path.nodes.back().position.y, 150, 1e-4);
    const auto straight = std::count_if(path.nodes.begin(), path.nodes.end(),
                                        [](const PathNode& n) { return n.position.x == 0 && n.position.y < 150; });
    EXPECT_EQ(straight, 1);  // the first node; the circle's start lies at y = 150
    double seconds = 0;
    for (const PathNode& n : path.nodes) seconds += n.seconds + n.hold;
    EXPECT_NEAR(seconds, 100, 1e-3);
    EXPECT_TRUE(pxr::ResolvePath(path).ok);
}

TEST(CameraPath, RotationOfAPoseAndBack) {
    for (const auto& a : std::vector<std::array<double, 3>>{{0, 0, 0}, {20, 0, 50}, {10, 0, 180}, {-80, 170, 90},
                                                            {0, 180, 0}, {180, 0, 0}, {89, 0, -100}}) {
        SCOPED_TRACE(std::to_string(a[0]) + " " + std::to_string(a[1]) + " " + std::to_string(a[2]));
        const HostQuat want = pxr::QuaternionFromAngles(a[0], a[1], a[2]);
        Matrix pose = Identity();
        pxr::SetPoseRotation(pose, want);
        if (a[1] == 0) {  // the hand-made pose of the convention, without roll
            const Matrix byHand = CameraAt(a[0], a[2], {0, 0, 0});
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(pose.At(r, c), byHand.At(r, c), 1e-6);
            }
        }
        const HostQuat got = pxr::RotationOfPose(pose);
        const double sign = got.w * want.w + got.x * want.x + got.y * want.y + got.z * want.z < 0 ? -1 : 1;
        EXPECT_NEAR(sign * got.x, want.x, 1e-6);
        EXPECT_NEAR(sign * got.y, want.y, 1e-6);
        EXPECT_NEAR(sign * got.z, want.z, 1e-6);
        EXPECT_NEAR(sign * got.w, want.w, 1e-6);
    }
}

}  // namespace

// The path editor's file reader on any bytes: it never throws, keeps at most
// kMostPathNodes nodes and kMostPathNotes notes (and one counting the rest),
// each note one line; what it reads writes back and reads again as the same
// path, bit for bit and without a note; and resolving that path gives a
// track of finite keys, whose first rotation key is at 0, or one line saying
// why not.
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "path_file.h"

namespace {

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SamePath(const pxr::CameraPath& a, const pxr::CameraPath& b) {
    const pxr::PathOptions &o = a.options, &p = b.options;
    if (a.name != b.name || a.nodes.size() != b.nodes.size() || o.timing != p.timing || o.smooth != p.smooth ||
        o.shortTurns != p.shortTurns || !SameBits(o.totalSeconds, p.totalSeconds) || !SameBits(o.easeIn, p.easeIn) ||
        !SameBits(o.easeOut, p.easeOut)) {
        return false;
    }
    for (size_t i = 0; i < a.nodes.size(); ++i) {
        const pxr::PathNode &n = a.nodes[i], &m = b.nodes[i];
        const float x[] = {n.position.x, n.position.y, n.position.z, n.rotation.x, n.rotation.y,
                           n.rotation.z, n.rotation.w, n.fov, n.seconds, n.hold};
        const float y[] = {m.position.x, m.position.y, m.position.z, m.rotation.x, m.rotation.y,
                           m.rotation.z, m.rotation.w, m.fov, m.seconds, m.hold};
        for (size_t k = 0; k < sizeof x / sizeof x[0]; ++k) {
            if (!SameBits(x[k], y[k])) return false;
        }
    }
    return true;
}

bool FiniteKey(const RotationKey& k) {
    return std::isfinite(k.time) && std::isfinite(k.rotation.x) && std::isfinite(k.rotation.y) &&
           std::isfinite(k.rotation.z) && std::isfinite(k.rotation.w);
}
bool FiniteKey(const PositionKey& k) {
    return std::isfinite(k.time) && std::isfinite(k.x) && std::isfinite(k.y) && std::isfinite(k.z);
}
bool FiniteKey(const FovKey& k) { return std::isfinite(k.time) && std::isfinite(k.fov); }

template <class Key>
bool Finite(const std::vector<Key>& keys) {
    for (const Key& k : keys) {
        if (!FiniteKey(k)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const pxr::PathFileRead read = pxr::ReadPathFile(bytes);
    FUZZ_CHECK(read.notes.size() <= pxr::kMostPathNotes + 1);
    for (const std::string& note : read.notes) FUZZ_CHECK(!note.empty() && note.find('\n') == std::string::npos);
    if (!read.ok) {
        FUZZ_CHECK(!read.error.empty() && read.error.find('\n') == std::string::npos);
        FUZZ_CHECK(read.path.nodes.empty());
        return 0;
    }
    FUZZ_CHECK(!read.path.nodes.empty() && read.path.nodes.size() <= pxr::kMostPathNodes);

    const pxr::PathFileRead again = pxr::ReadPathFile(pxr::WritePathFile(read.path));
    FUZZ_CHECK(again.ok && again.notes.empty());
    FUZZ_CHECK(SamePath(read.path, again.path));

    const pxr::ResolvedPath resolved = pxr::ResolvePath(read.path);
    if (!resolved.ok) {
        FUZZ_CHECK(!resolved.error.empty() && resolved.error.find('\n') == std::string::npos);
        return 0;
    }
    const pxr::Track& track = resolved.track;
    FUZZ_CHECK(!track.rotation.empty() && track.rotation.front().time == 0);
    FUZZ_CHECK(Finite(track.rotation) && Finite(track.position) && Finite(track.fov));
    FUZZ_CHECK(resolved.arrive.size() == read.path.nodes.size() && resolved.leave.size() == read.path.nodes.size());
    return 0;
}

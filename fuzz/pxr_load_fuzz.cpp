// The plug-in's .pxr loader on any file, checked against the pxr tool's own
// reading of the same bytes: a file the tool reads without a layout error is
// loaded whole and alike; a file the loader refuses is one the tool faults too.
// For files the tool finds sound, dump then build gives back the same bytes.
#include <cstring>
#include <string>
#include <string_view>

#include "animation/animation.h"
#include "fuzz_support.h"
#include "pxr_format.h"
#include "pxr_json.h"

namespace {

constexpr char kFileName[] = "fuzz.pxr";

// Where the keys' values go, so that reading them is not optimised away.
volatile float gTouched;

template <class Key>
bool SameKeys(const std::vector<Key>& expected, int32_t count, const Key* keys) {
    if (static_cast<size_t>(count) != expected.size()) return false;
    return expected.empty() || std::memcmp(expected.data(), keys, expected.size() * sizeof(Key)) == 0;
}

// Every key the plug-in would play, read once, so that a bad array shows.
float TouchKeys(const AnimationTrack& track) {
    float sum = 0;
    for (int32_t i = 0; i < track.rotationCount; ++i) sum += track.rotationKeys[i].time;
    for (int32_t i = 0; i < track.positionCount; ++i) sum += track.positionKeys[i].x;
    for (int32_t i = 0; i < track.fovCount; ++i) sum += track.fovKeys[i].fov;
    return sum;
}

void CheckAgainstTool(const Animation& animation, std::string_view bytes) {
    const pxr::ParsedFile parsed = pxr::Parse(bytes);
    if (animation.trackCount < 0) FUZZ_CHECK(!parsed.layoutErrors.empty());
    if (!parsed.layoutErrors.empty()) return;

    FUZZ_CHECK(static_cast<size_t>(animation.trackCount) == parsed.file.tracks.size());
    for (size_t i = 0; i < parsed.file.tracks.size(); ++i) {
        const pxr::Track& expected = parsed.file.tracks[i];
        const AnimationTrack& track = animation.tracks[i];
        FUZZ_CHECK(expected.name == track.name);
        FUZZ_CHECK(SameKeys(expected.rotation, track.rotationCount, track.rotationKeys));
        FUZZ_CHECK(SameKeys(expected.position, track.positionCount, track.positionKeys));
        FUZZ_CHECK(SameKeys(expected.fov, track.fovCount, track.fovKeys));
    }
    FUZZ_CHECK(pxr::Write(parsed.file) == bytes);

    // Dump then build costs far more than the rest and depends on the bytes alone.
    if (fuzz::SeenBefore(bytes)) return;
    for (const pxr::Finding& finding : pxr::CheckContent(parsed))
        if (!finding.IsWarning()) return;
    FUZZ_CHECK(pxr::Write(pxr::FromJsonText(pxr::ToJsonText(parsed.file))) == bytes);
}

// The loader takes names inside the animation folder: the scratch folder.
bool TakeScratchAsAnimationFolder() {
    const std::string folder = fuzz::ScratchFolder() + "/";
    FUZZ_CHECK(folder.size() < sizeof gAnimationFolder);
    std::snprintf(gAnimationFolder, sizeof gAnimationFolder, "%s", folder.c_str());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFile file(kFileName);
    static const bool ready = TakeScratchAsAnimationFolder();
    (void)ready;
    file.Write(data, size);

    Animation* animation = LoadAnimation(kFileName);
    FUZZ_CHECK(animation != nullptr);
    FUZZ_CHECK(animation->trackCount >= -1);
    FUZZ_CHECK(std::strcmp(animation->fileName, kFileName) == 0);
    float sum = 0;
    for (int32_t i = 0; i < animation->trackCount; ++i) {
        const AnimationTrack* track = GetTrack(animation, i);
        FUZZ_CHECK(track != nullptr);
        FUZZ_CHECK(std::strlen(track->name) <= static_cast<size_t>(kTrackNameMax));
        FUZZ_CHECK(track->rotationCount >= 0 && track->positionCount >= 0 && track->fovCount >= 0);
        sum += TouchKeys(*track);
    }
    gTouched = sum;
    CheckAgainstTool(*animation, {reinterpret_cast<const char*>(data), size});
    FreeAnimation(animation);
    return 0;
}

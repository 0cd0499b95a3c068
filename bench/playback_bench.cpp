// Evaluating a long track: the keys around t are found by binary search, so
// one evaluation stays well under a microsecond at a million keys a list.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "animation/animation.h"
#include "animation/playback.h"
#include "hostsim/hostsim.h"

namespace {

constexpr int kKeys = 1'000'000;

struct LongTrack {
    std::vector<RotationKey> rotation;
    std::vector<PositionKey> position;
    std::vector<FovKey> fov;
    AnimationTrack track{};
    Animation animation{};

    LongTrack() : rotation(kKeys), position(kKeys), fov(kKeys) {
        for (int i = 0; i < kKeys; ++i) {
            const float t = static_cast<float>(i);
            const float half = 0.001f * t;
            rotation[i] = {t, {0, 0, std::sin(half), std::cos(half)}};
            position[i] = {t, t, 2 * t, 0};
            fov[i] = {t, 40 + static_cast<float>(i % 60)};
        }
        track.rotationCount = track.positionCount = track.fovCount = kKeys;
        track.rotationKeys = rotation.data();
        track.positionKeys = position.data();
        track.fovKeys = fov.data();
        animation.trackCount = 1;
        animation.tracks = &track;
    }
};

// Playing: each evaluation one 16 ms frame further along the track, as the
// per-frame step does.
void BM_EvaluatePlayingMillionKeyTrack(benchmark::State& state) {
    hostsim::NewHost();
    static LongTrack data;
    AnimationPlayback playback(&data.animation, 0);
    const float frame = static_cast<float>(16.0 / playback.RunTimeMs());
    for (auto _ : state) {
        playback.progress += frame;
        if (playback.progress > 1.0f) playback.progress = 0.0f;
        playback.Evaluate();
        benchmark::DoNotOptimize(playback.pose);
    }
}
BENCHMARK(BM_EvaluatePlayingMillionKeyTrack)->Unit(benchmark::kNanosecond);

// Scrubbing: every evaluation somewhere else on the track, in uneven jumps,
// so that the keys it needs are never in the cache.
void BM_EvaluateScrubbingMillionKeyTrack(benchmark::State& state) {
    hostsim::NewHost();
    static LongTrack data;
    AnimationPlayback playback(&data.animation, 0);
    float progress = 0.0f;
    for (auto _ : state) {
        progress += 0.123457f;
        if (progress > 1.0f) progress -= 1.0f;
        playback.progress = progress;
        playback.Evaluate();
        benchmark::DoNotOptimize(playback.pose);
    }
}
BENCHMARK(BM_EvaluateScrubbingMillionKeyTrack)->Unit(benchmark::kNanosecond);

}  // namespace

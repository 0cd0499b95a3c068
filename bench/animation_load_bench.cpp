// Loading a large animation against the plain read of its file: the loader
// reads each key list with one call, so it should stay close to a single
// fread of the whole file (it must not take twice as long).
//
// Both allocate and free 20 MB each iteration, so the heap's state carries from
// one benchmark to the next; compare them interleaved:
//   px_bench --benchmark_filter=File --benchmark_repetitions=10
//            --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/animation.h"

namespace {

constexpr int32_t kKeyCount = 1'000'000;

// A file of one track with a million rotation keys (20 MB), written once into
// a folder of its own and removed at exit.
class LargeAnimationFile {
public:
    static const LargeAnimationFile& Get() {
        static const LargeAnimationFile file;
        return file;
    }

    const std::string& folder() const { return folder_; }  // with a trailing '/'
    const char* name() const { return "large.pxr"; }
    std::string path() const { return folder_ + name(); }
    size_t size() const { return size_; }

private:
    LargeAnimationFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "px-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern + "/";
        Write();
    }
    ~LargeAnimationFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    void Write() {
        std::vector<RotationKey> keys(kKeyCount);
        for (int32_t i = 0; i < kKeyCount; ++i) keys[static_cast<size_t>(i)] = {static_cast<float>(i), {0, 0, 0, 1}};
        const int32_t trackCount = 1, reserved = 0, none = 0;

        std::FILE* file = std::fopen(path().c_str(), "wb");
        if (file == nullptr) std::abort();
        std::fwrite("PXR1", 1, 4, file);
        std::fwrite(&trackCount, 4, 1, file);
        std::fwrite(&reserved, 4, 1, file);
        std::fwrite("large", 1, 6, file);
        std::fwrite(&kKeyCount, 4, 1, file);
        std::fwrite(keys.data(), sizeof(RotationKey), keys.size(), file);
        std::fwrite(&none, 4, 1, file);
        std::fwrite(&none, 4, 1, file);
        size_ = static_cast<size_t>(std::ftell(file));
        std::fclose(file);
    }

    std::string folder_;
    size_t size_ = 0;
};

// (a) The bound: the whole file into a new buffer with one fread.
void BM_ReadAnimationFileWithOneFread(benchmark::State& state) {
    const LargeAnimationFile& large = LargeAnimationFile::Get();
    for (auto _ : state) {
        std::FILE* file = std::fopen(large.path().c_str(), "rb");
        char* bytes = new char[large.size()];
        const size_t read = std::fread(bytes, 1, large.size(), file);
        benchmark::DoNotOptimize(bytes);
        benchmark::ClobberMemory();
        delete[] bytes;
        std::fclose(file);
        if (read != large.size()) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * large.size()));
}
BENCHMARK(BM_ReadAnimationFileWithOneFread)->Unit(benchmark::kMicrosecond);

// (b) The loader, opening through os::OpenFile, and releasing the animation.
void BM_LoadAndFreeAnimationFile(benchmark::State& state) {
    const LargeAnimationFile& large = LargeAnimationFile::Get();
    std::strcpy(gAnimationFolder, large.folder().c_str());
    for (auto _ : state) {
        Animation* animation = LoadAnimation(large.name());
        benchmark::DoNotOptimize(animation->tracks);
        const bool loaded = animation->trackCount == 1 && animation->tracks[0].rotationCount == kKeyCount;
        FreeAnimation(animation);
        if (!loaded) state.SkipWithError("not loaded");
    }
    gAnimationFolder[0] = '\0';
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * large.size()));
}
BENCHMARK(BM_LoadAndFreeAnimationFile)->Unit(benchmark::kMicrosecond);

}  // namespace

// Saving the settings, as the settings screen does when it closes: the whole
// file, every key, replaced so that a crash leaves the old file or the new one.
// The save must fit in a frame (16 ms). Against it, the same keys written one
// replacement each, as the saves were made before.
//
// The file goes to a folder under the system's temporary folder, on its disk:
// both figures are mostly the disk's flushes. Run on the machine in question:
//   px_bench --benchmark_filter=Settings --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/driver.h"
#include "os/win32.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;

// A game directory with its CLEO folder, removed at exit.
class SaveFolder {
public:
    SaveFolder() {
        std::string pattern = (fs::temp_directory_path() / "px_save_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        fs::create_directories(folder_ / "CLEO");
        std::snprintf(gGameDirectory, sizeof gGameDirectory, "%s", folder_.c_str());
        ResetSettings();
        SaveSettings();
    }
    ~SaveFolder() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::string WindowsPath() const { return folder_.string() + "\\CLEO\\Pelorix.cfg"; }

private:
    fs::path folder_;
};

void BM_SaveSettings(benchmark::State& state) {
    const SaveFolder folder;
    for (auto _ : state) {
        gSettings.Move += 1;  // a change each time, as a user's
        SaveSettings();
    }
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

// The 30 keys written one at a time: one replacement, with its flushes, each.
void BM_SaveSettingsKeyByKey(benchmark::State& state) {
    const SaveFolder folder;
    const std::string path = folder.WindowsPath();
    for (auto _ : state) {
        for (int k = 0; k < 30; ++k) {
            const std::string key = "Key" + std::to_string(k);
            os::WritePrivateProfileStringA("Speed", key.c_str(), "12.5", path.c_str());
        }
    }
}
BENCHMARK(BM_SaveSettingsKeyByKey)->Unit(benchmark::kMillisecond);

// Loading the settings at start: every key read from the file one call each,
// as the game's own profile calls are made.
void BM_LoadSettings(benchmark::State& state) {
    const SaveFolder folder;
    for (auto _ : state) LoadSettings();
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMicrosecond);

}  // namespace

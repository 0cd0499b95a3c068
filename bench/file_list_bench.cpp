// Filling the load window's file list from a folder of animation files, as a
// host reset and "Back" do. Each listed name is looked up once more to make
// sure it opens its own file: a second search, for which the portable
// backend (the Linux build) reads, sorts and gives aliases to the whole
// folder again.
//
//   BM_FillFileList_8_3/N      N files named "takeN.pxr"
//   BM_FillFileList_Long/N     N files with long names, which have aliases

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/driver.h"
#include "panels/panels.h"

namespace fs = std::filesystem;

namespace {

// A game directory with N animation files, made once per shape and size.
class FileFolder {
public:
    FileFolder(int count, bool longNames) {
        std::string pattern = (fs::temp_directory_path() / "px-list-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        fs::create_directories(root_ / "CLEO" / "Pelorix");
        for (int i = 0; i < count; ++i) {
            const std::string name = longNames ? "take " + std::to_string(i) + " of the evening.pxr"
                                               : "take" + std::to_string(i) + ".pxr";
            std::ofstream(root_ / "CLEO" / "Pelorix" / name) << "x";
        }
    }
    ~FileFolder() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    std::string Root() const { return root_.string(); }

private:
    fs::path root_;
};

void FillFileListFrom(benchmark::State& state, bool longNames) {
    const int count = static_cast<int>(state.range(0));
    const FileFolder folder(count, longNames);
    const std::string root = folder.Root();
    root.copy(gGameDirectory, root.size());
    gGameDirectory[root.size()] = '\0';
    RwV2D position{0, 0};
    GUIList list(nullptr, &position, 100, 10, 20, nullptr, 0);
    for (auto _ : state) {
        list.Reset();
        FillFileList(&list);
        if (list.rowCount != count) state.SkipWithError("not every file listed");
    }
    gGameDirectory[0] = '\0';
}

void BM_FillFileList_8_3(benchmark::State& state) { FillFileListFrom(state, false); }
void BM_FillFileList_Long(benchmark::State& state) { FillFileListFrom(state, true); }
BENCHMARK(BM_FillFileList_8_3)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillFileList_Long)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

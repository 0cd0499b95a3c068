// Playing a path takes nothing from the heap, frame after frame: the track is
// resolved before the countdown, and the playback only reads it. Every
// malloc of the process is counted here (the plug-in's, the toolkit's and
// the standard library's new all come through it).
#include <atomic>
#include <cstddef>

#include "path_fixture.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
void Count() {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    Count();
    return __libc_realloc(block, size);
}
}

namespace {

class PathHeapTest : public PathTest {};

// Through the countdown, the track, its end and round again with Loop.
TEST_F(PathHeapTest, PlayingAllocatesNothingPerFrame) {
    Start();
    const float places[][3] = {{0, 0, 10}, {6, 4, 12}, {12, 3, 11}, {16, -4, 10}};
    for (const auto& p : places) {
        PutCamera(p[0], p[1], p[2], 0, 0, p[0] * 10);
        DropNode();
    }
    ShowPathWindow();
    gPathWindow.countdown->SetValue(1);
    ClickPath(gPathWindow.loop);
    ClickPath(gPathWindow.play);
    ASSERT_EQ(gPathPlayer.state, PathPlayState::kCountdown);
    Frame();
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 500; ++i) Frame();  // 8 s: the countdown, 6 s of path, and on
    gCounting = false;
    EXPECT_EQ(gPathPlayer.state, PathPlayState::kPlaying);
    EXPECT_EQ(gAllocations.load(), 0);
}

// The check itself: a frame of the window shown, whose rows are made afresh
// after an edit, does allocate.
TEST_F(PathHeapTest, CountingSeesAnEdit) {
    Start();
    ShowPathWindow();
    gAllocations = 0;
    gCounting = true;
    DropNode();
    gCounting = false;
    EXPECT_GT(gAllocations.load(), 0);
}

}  // namespace

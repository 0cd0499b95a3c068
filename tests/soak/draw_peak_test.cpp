// The most draw commands one frame queues with every view up: the settings
// screen or the key-binding prompt, over the animation windows' file list of
// ten 40-character names. It stays under the queue's 1000; longer names fill
// the queue, and the cursor, queued last, must then still be there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "hostsim/hostsim.h"
#include "panel_fixture.h"

namespace {

class DrawPeakTest : public PanelTest {
protected:
    // The most commands of a frame with the settings screen, then the prompt,
    // over the file list of ten names `length` characters long; the cursor
    // comes last in both.
    size_t PeakWithNamesOf(size_t length) {
        for (int i = 0; i < 10; ++i)
            AddAnimationFile(std::string(length - 4, static_cast<char>('a' + i)) + ".pxr", DemoAnimationBytes());
        StartWithPanels();
        ShowAnimationWindows();
        ShowSettings();
        Frame();
        const size_t settings = CommandsWithCursorLast();
        ClickAt(gPanels.buttons[0]->x, gPanels.buttons[0]->y);  // opens the prompt
        EXPECT_TRUE(gPanels.promptActive);
        Frame();
        const size_t prompt = CommandsWithCursorLast();
        return std::max(settings, prompt);
    }

    // Commands queued by the last frame; its last one must be the cursor.
    size_t CommandsWithCursorLast() {
        const auto& commands = hostsim::LastFrameCommands();
        EXPECT_FALSE(commands.empty());
        if (!commands.empty()) {
            EXPECT_EQ(commands.back().vertices[0].x, ToScreenX(gCursor.x));
        }
        return commands.size();
    }
};

// File names of 40 characters: the layout's figure, kept under the queue.
TEST_F(DrawPeakTest, EveryViewShownStaysUnderTheQueue) {
    const size_t peak = PeakWithNamesOf(40);
    std::printf("draw commands with every view shown, 40-character names: %zu of %d\n", peak, kDrawQueueCapacity);
    RecordProperty("peak_draw_commands", static_cast<int>(peak));
    EXPECT_LT(peak, static_cast<size_t>(kDrawQueueCapacity));
}

// Names of 60 characters and more fill the queue; the cursor still shows.
TEST_F(DrawPeakTest, QueueFilledByLongNamesStillShowsTheCursor) {
    EXPECT_EQ(PeakWithNamesOf(120), static_cast<size_t>(kDrawQueueCapacity));
}

}  // namespace

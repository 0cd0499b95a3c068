// The most draw commands one frame queues with every view up: the settings
// screen or the key-binding prompt, over the animation windows' file list.
// Rows are cut to the list's box, so however long the names, it stays under
// the queue's 1000 with the cursor queued last.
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
    // over the file list of `count` names `length` characters long; the
    // cursor comes last in both.
    size_t PeakWithNamesOf(size_t length, int count = 10) {
        for (int i = 0; i < count; ++i) {
            std::string name = std::to_string(i) + std::string(length, static_cast<char>('a' + i % 26));
            name.resize(length - 4);
            AddAnimationFile(name + ".pxr", DemoAnimationBytes());
        }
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

// The longest names a folder holds, as many as the list keeps: each row is cut
// at the box, so the widgets after the list still fit in the queue.
TEST_F(DrawPeakTest, LongestNamesStayUnderTheQueue) {
    const size_t peak = PeakWithNamesOf(255, 100);
    ASSERT_EQ(gPanels.fileList->rowCount, 100);
    EXPECT_LT(peak, static_cast<size_t>(kDrawQueueCapacity));
}

}  // namespace

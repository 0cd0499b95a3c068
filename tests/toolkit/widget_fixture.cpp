/*
 * Drives the toolkit one simulated frame at a time: the cursor and button are set before the frame
 * runs, and the quads it queued are turned back into boxes and text.
 */
#include "widget_fixture.h"

#include <cmath>

namespace {

constexpr uint32_t kFrameMs = 16;

}  // namespace

void WidgetTest::SetUp() {
    ToolkitTest::SetUp();
    gui_ = {Atlas(), nullptr, &font_, &mouse_};
}

const std::vector<DrawCommand>& WidgetTest::Step(float mx, float my, bool held, const std::function<void()>& body) {
    mouse_.x = mx;
    mouse_.y = my;
    hostsim::SetMouseButton(0, held);
    return RunFrame(body);
}

// Set one frame step early, so that the clock reads ms once the frame has advanced it.
void WidgetTest::SetNextFrameTime(uint32_t ms) { *hostsim::Table().HostTimeMs = ms - kFrameMs; }

QuadBox BoxOf(const DrawCommand& c) { return {c.vertices[0].x, c.vertices[0].y, c.vertices[2].x, c.vertices[2].y}; }

std::string GlyphText(const std::vector<DrawCommand>& commands, size_t first, size_t count) {
    std::string text;
    for (size_t i = first; i < first + count && i < commands.size(); ++i) {
        // Cells of 1/16 across and 5/64 down, from the character 0x20.
        const DrawVertex& v = commands[i].vertices[0];
        // lround absorbs float error: u 0.0625 and v 0.15625 give column 1, row 2, so 0x20 + 33 is
        // 'A'.
        const int column = static_cast<int>(std::lround(v.u / 0.0625f));
        const int row = static_cast<int>(std::lround(v.v / 0.078125f));
        text += static_cast<char>(0x20 + row * 16 + column);
    }
    return text;
}

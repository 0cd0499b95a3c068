// Widgets driven frame by frame: the cursor placed in layout units, the left
// button held or not, and what the frame queued read back.
#pragma once

#include <functional>
#include <vector>

#include "toolkit_fixture.h"

// Virtual-key codes the widget tests type.
inline constexpr int kBackspace = 8, kEnter = 13, kPeriod = 0xBE;

class WidgetTest : public ToolkitTest {
protected:
    void SetUp() override;

    // One frame with the cursor at (mx, my) and the left button as given, whose
    // frame callback runs body; returns what it queued.
    const std::vector<DrawCommand>& Step(float mx, float my, bool held, const std::function<void()>& body);

    // The host clock's reading during the next frame.
    void SetNextFrameTime(uint32_t ms);

    static HostTexture* Atlas() { return reinterpret_cast<HostTexture*>(uintptr_t{0xA7000}); }

    GUIMouse mouse_;
    GUIFont font_ = MakeFont(16, 8, reinterpret_cast<HostTexture*>(uintptr_t{0xF0000}));
    GUIStruct gui_{};
};

// The corners of a queued quad: left, top, right, bottom of its first and third vertex.
struct QuadBox {
    float left, top, right, bottom;
};
QuadBox BoxOf(const DrawCommand& c);

// The text of the glyphs in commands[first, first + count), read back from their cells.
std::string GlyphText(const std::vector<DrawCommand>& commands, size_t first, size_t count);

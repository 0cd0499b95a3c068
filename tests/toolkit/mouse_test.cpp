// The software cursor: movement, clamping and drawing.
#include "toolkit_fixture.h"

namespace {

class MouseTest : public ToolkitTest {
protected:
    // One frame in which the host reports this movement and the cursor processes it.
    void Move(GUIMouse& mouse, float dx, float dy) {
        // The movement has to be reported before the frame runs, since Process picks it up inside
        // that frame.
        hostsim::MoveMouse(dx, dy);
        RunFrame([&] { mouse.Process(); });
    }
};

// An address to compare against, never read through in these tests.
HostTexture* const kAtlas = reinterpret_cast<HostTexture*>(uintptr_t{0x7000});

TEST_F(MouseTest, ConstructorsAndResetCentreTheCursor) {
    const GUIMouse plain;
    EXPECT_EQ(plain.renderState, 1);
    EXPECT_EQ(plain.processState, 1);
    EXPECT_EQ(plain.texture, nullptr);
    // The middle of a layout that runs from 0 to 1024 on both axes.
    EXPECT_EQ(plain.x, 512.0f);
    EXPECT_EQ(plain.y, 512.0f);

    GUIStruct gui{kAtlas, nullptr, nullptr, nullptr};
    GUIMouse withContext(&gui);
    EXPECT_EQ(withContext.texture, kAtlas);
    EXPECT_EQ(withContext.renderState, 1);
    EXPECT_EQ(withContext.x, 512.0f);

    GUIMouse reset;
    // Each field is moved off its initial value first, so the checks below pass only if Reset
    // writes it again.
    reset.renderState = 0;
    reset.processState = 0;
    reset.x = 3;
    reset.y = 4;
    reset.Reset(&gui);
    EXPECT_EQ(reset.renderState, 1);
    EXPECT_EQ(reset.processState, 1);
    EXPECT_EQ(reset.texture, kAtlas);
    EXPECT_EQ(reset.x, 512.0f);
    EXPECT_EQ(reset.y, 512.0f);

    // The texture is passed as a plain integer here and must come back as the pointer with that
    // address.
    reset.SetTexture(0x1234);
    EXPECT_EQ(reset.texture, reinterpret_cast<HostTexture*>(uintptr_t{0x1234}));
}

TEST_F(MouseTest, MovementScalesBySensitivityAndYRunsDown) {
    *MouseSensitivity = 0.5f;
    GUIMouse mouse;
    Move(mouse, 0.01f, 0.02f);
    // Movement is multiplied by the sensitivity and by 500: 0.01 * 0.5 * 500 = 2.5 to the right.
    // For y, 0.02 gives 5, which is subtracted because a positive dy means up while layout y grows
    // downwards.
    EXPECT_FLOAT_EQ(mouse.x, 514.5f);
    EXPECT_FLOAT_EQ(mouse.y, 507.0f);
    EXPECT_EQ(mouse.prevX, 512.0f);
    EXPECT_EQ(mouse.prevY, 512.0f);
    // A frame without movement still copies the current position into prevX, so the previous
    // position trails by one processed frame.
    Move(mouse, 0, 0);
    EXPECT_FLOAT_EQ(mouse.prevX, 514.5f);
}

TEST_F(MouseTest, PositionIsClampedToTheLayout) {
    *MouseSensitivity = 0.5f;
    const struct {
        float x, y, dx, dy, endX, endY;
    } cases[] = {
        {1020, 500, 0.04f, 0, 1024, 500},  // +10 stops at the right edge
        {3, 3, 0, -0.04f, 3, 13},          // down by 10 stays in range
        {3, 3, 0, 0.04f, 3, 0},            // up by 10 stops at the top
        {5, 1020, -0.04f, -0.04f, 0, 1024},
        {1024, 0, 0, 0, 1024, 0},          // both ends are reachable
    };
    for (const auto& c : cases) {
        // A new cursor for each case, placed by hand near an edge. With this sensitivity a
        // movement of 0.04 is 10 units.
        GUIMouse mouse;
        mouse.x = c.x;
        mouse.y = c.y;
        Move(mouse, c.dx, c.dy);
        EXPECT_FLOAT_EQ(mouse.x, c.endX) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(mouse.y, c.endY) << c.x << ", " << c.y;
    }
}

TEST_F(MouseTest, MovesOnlyWhileShownAndActive) {
    *MouseSensitivity = 0.5f;
    // For movement any renderState but 0 counts as shown, so 2 still moves the cursor although
    // Render draws nothing for it. A processState of 0 stops it as well.
    const struct {
        uint8_t renderState, processState;
        bool moves;
    } cases[] = {{1, 1, true}, {2, 1, true}, {0, 1, false}, {1, 0, false}};
    for (const auto& c : cases) {
        GUIMouse mouse;
        mouse.renderState = c.renderState;
        mouse.processState = c.processState;
        Move(mouse, 0.04f, 0);
        EXPECT_EQ(mouse.x, c.moves ? 522.0f : 512.0f) << int(c.renderState) << int(c.processState);
    }
}

TEST_F(MouseTest, CursorIsThirtyHeightUnitsOfTheAtlasCorner) {
    SetScreen(1280, 1024);
    GUIStruct gui{kAtlas, nullptr, nullptr, nullptr};
    GUIMouse mouse(&gui);
    const auto& drawn = RunFrame([&] { mouse.Render(); });
    ASSERT_EQ(drawn.size(), 1u);
    const DrawCommand& c = drawn[0];
    EXPECT_EQ(c.texture.As<HostTexture>(), kAtlas);
    // The position is the cursor's top-left corner. Layout x 512 of 1024 becomes pixel 640 on a
    // screen 1280 wide, while y stays 512. Both sides are 30 pixels because the width follows the
    // screen's height, which keeps the cursor square.
    const float x[4] = {640, 670, 670, 640}, y[4] = {512, 512, 542, 542};
    // 0.9375 is 15/16, so the image is the last sixteenth of the atlas in each direction.
    const float u[4] = {0.9375f, 1, 1, 0.9375f}, v[4] = {0.9375f, 0.9375f, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.vertices[i].x, x[i]) << i;
        EXPECT_EQ(c.vertices[i].y, y[i]) << i;
        EXPECT_EQ(c.vertices[i].u, u[i]) << i;
        EXPECT_EQ(c.vertices[i].v, v[i]) << i;
        EXPECT_EQ(Colour(c.vertices[i]), (std::vector<int>{255, 255, 255, 255}));
    }
}

TEST_F(MouseTest, DrawnOnlyWhileRenderStateIsExactlyOne) {
    GUIMouse mouse;
    for (uint8_t state : {0, 2, 255}) {
        mouse.renderState = state;
        EXPECT_TRUE(RunFrame([&] { mouse.Render(); }).empty()) << int(state);
    }
    mouse.renderState = 1;
    mouse.processState = 0;  // does not matter for drawing
    EXPECT_EQ(RunFrame([&] { mouse.Render(); }).size(), 1u);
}

}  // namespace

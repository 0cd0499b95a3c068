// Press, rectangle and key tests.
#include "toolkit_fixture.h"

namespace {

class InputTest : public ToolkitTest {};

// Compares addresses, so the toolkit reads the host's live records and not copies of them.
TEST_F(InputTest, MousePointersNameTheHostsRecords) {
    EXPECT_EQ(MouseState, hostsim::Table().MouseState);
    EXPECT_EQ(PrevMouseState, hostsim::Table().PrevMouseState);
    EXPECT_EQ(MouseSensitivity, hostsim::Table().MouseSensitivity);
}

TEST_F(InputTest, JustPressedInExactlyOneFramePerPress) {
    std::vector<bool> seen;
    // Samples the press test once per frame. Button changes are made between frames, so each shows
    // up in the next sample.
    const auto frame = [&] { RunFrame([&] { seen.push_back(IsMouseJustPressed()); }); };
    frame();
    hostsim::SetMouseButton(0, true);
    frame();
    frame();
    frame();
    hostsim::SetMouseButton(0, false);
    frame();
    hostsim::SetMouseButton(0, true);
    frame();
    hostsim::SetMouseButton(1, true);  // other buttons do not count
    // Left goes up as right goes down, so a test that looked at any button would wrongly report a
    // press in the seventh frame.
    hostsim::SetMouseButton(0, false);
    frame();
    frame();
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, false, false, true, false, false}));
}

TEST_F(InputTest, RectangleIncludesLeftAndTopEdgesOnly) {
    const struct {
        float x, y;
        bool inside;
    } cases[] = {
        {0, 0, true}, {4.99f, 9.99f, true}, {5, 5, false}, {2, 10, false}, {-0.01f, 5, false}, {2, -0.01f, false},
    };
    // The far edges are excluded, so rectangles laid side by side never both claim a point: x 4.99
    // is inside, x 5 is not.
    for (const auto& c : cases) EXPECT_EQ(AreCoordsInRect(c.x, c.y, 0, 0, 5, 10), c.inside) << c.x << ", " << c.y;
}

TEST_F(InputTest, KeyDownTakesTheCodeModulo256) {
    hostsim::SetKey(0x41, true);
    EXPECT_TRUE(IsKeyDown(0x41));
    // 0x141 is 321, and 321 - 256 = 65 = 0x41, the key that is held.
    EXPECT_TRUE(IsKeyDown(0x141));
    EXPECT_FALSE(IsKeyDown(0x42));
    hostsim::SetKey(0x41, false);
    EXPECT_FALSE(IsKeyDown(0x41));
    // A toggled but released key is not held.
    hostsim::SetKey(0x14, true);
    // Down and up again leaves a toggle key such as Caps Lock switched on, so the test must look
    // at the held state alone.
    hostsim::SetKey(0x14, false);
    EXPECT_FALSE(IsKeyDown(0x14));
}

TEST_F(InputTest, PressedNumKeyInTheOrderOfTheKeys) {
    const struct {
        std::vector<int> held;
        unsigned char expected;
    } cases[] = {
        {{}, 0},
        {{0x33, 0x65}, '3'},  // top-row 3 before keypad 5
        {{0x67}, '7'},        // keypad 7
        {{0x60}, '0'},
        {{0x69}, '9'},
        {{0x30}, '0'},
        {{0x39}, '9'},
        {{0x6E}, '.'},        // keypad decimal
        {{0xBE}, '.'},        // period
        {{0xBE, 0x62}, '2'},  // digits before the decimal point
        {{0x41, 0x6A}, 0},    // letters and keypad * are not digits
    };
    for (const auto& c : cases) {
        // Held keys last until released, so without this a key from one case would still count in
        // the next.
        hostsim::ReleaseAllKeys();
        for (int key : c.held) hostsim::SetKey(key, true);
        // The result is a character, not a key code: keypad 0x67 gives '7', and 0 means no digit
        // or decimal key is held.
        EXPECT_EQ(GetPressedNumKey(), c.expected) << "first held " << (c.held.empty() ? 0 : c.held[0]);
    }
}

}  // namespace

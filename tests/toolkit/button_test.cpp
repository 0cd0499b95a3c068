// Button: hover, press without an edge, click on release over it, callback
// order, and the bar, caption and text it queues.
#include <memory>
#include <string>

#include "widget_fixture.h"

namespace {

using Rgba = std::vector<int>;
// The colour of a hovered button that is not being pressed, and also of a new button that has not
// yet run Process.
const Rgba kLit{255, 255, 255, 255};
// The idle colour: the same white at alpha 100, set by Process whenever the mouse is off the
// button, even while a press is still being held.
const Rgba kDim{255, 255, 255, 100};
// Red needs both a live press and the mouse over the button. Dragging off turns it dim although
// pressed stays 1.
const Rgba kRed{255, 0, 0, 255};

class ButtonTest : public WidgetTest {
protected:
    // A bar 40 high with a middle 100 wide at (500, 300): with its caps
    // (40 * 0.39622 = 15.8488 each) it spans x 434.1512 to 565.8488, y 280 to 320.
    std::unique_ptr<GUIButton> MakeButton(const char* caption = nullptr, GUIButton::Callback callback = nullptr,
                                          void* userData = nullptr) {
        // The constructor takes userData before callback, the reverse of this helper's parameters.
        // The text "OK" gives two glyphs, so a render queues 3 + 2 = 5 quads, plus one for each
        // caption glyph.
        return std::make_unique<GUIButton>(&gui_, 500.f, 300.f, 40.f, 100.f, "OK", 20.f, caption, 16.f, userData,
                                           callback);
    }
};

// Widens the four channels to ints in a vector, so that one comparison covers the colour and a
// failure prints numbers.
Rgba ColourOf(const GUIButton& b) { return {b.color.r, b.color.g, b.color.b, b.color.a}; }

// One frame: the mouse input to apply, then the state the button must show after Process has seen
// it.
struct ButtonStep {
    float mx, my;
    bool held;
    // Set by a frame with the mouse held over the button, and kept while the mouse is dragged off.
    // Only a release clears it.
    int pressed;
    // Is 1 only after the Process that sees the release over the button. The next Process sets it
    // back to 0.
    int clicked;
    Rgba colour;
};

// The steps of a sequence run on one button, so each expectation depends on the steps before it.
struct ButtonSequence {
    const char* name;
    std::vector<ButtonStep> steps;
};

TEST_F(ButtonTest, PressAndClickSequences) {
    const ButtonSequence sequences[] = {
        {"hover lights it, leaving dims it",
         {{100, 100, false, 0, 0, kDim}, {500, 300, false, 0, 0, kLit}, {100, 100, false, 0, 0, kDim}}},
        {"click: press and release over it, clicked for one Process",
         {{500, 300, true, 1, 0, kRed},
          {500, 300, true, 1, 0, kRed},
          {500, 300, false, 0, 1, kLit},
          {500, 300, false, 0, 0, kLit}}},
        {"no press edge needed: held outside, moved on, released on",
         {{100, 100, true, 0, 0, kDim}, {500, 300, true, 1, 0, kRed}, {510, 310, false, 0, 1, kLit}}},
        {"released outside: no click, pressed cleared",
         {{500, 300, true, 1, 0, kRed},
          {700, 300, true, 1, 0, kDim},
          {700, 300, false, 0, 0, kDim},
          {500, 300, false, 0, 0, kLit}}},
        {"left while held, back while held: red again, then a click",
         {{500, 300, true, 1, 0, kRed}, {700, 300, true, 1, 0, kDim}, {500, 300, true, 1, 0, kRed},
          {500, 300, false, 0, 1, kLit}}},
    };
    for (const auto& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // A new button for each sequence keeps pressed and clicked from carrying over. Each
        // sequence also ends with the mouse up, so the next does not start in the middle of a
        // drag.
        auto button = MakeButton();
        for (size_t i = 0; i < sequence.steps.size(); ++i) {
            const ButtonStep& s = sequence.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i);
            // Process runs inside the step so that it sees this frame's mouse. The checks follow
            // once the frame's state is settled.
            Step(s.mx, s.my, s.held, [&] { button->Process(); });
            EXPECT_EQ(button->pressed, s.pressed);
            EXPECT_EQ(button->clicked, s.clicked);
            EXPECT_EQ(ColourOf(*button), s.colour);
        }
    }
}

TEST_F(ButtonTest, HoverBoundsIgnoreTheScreensShape) {
    // On 1280 x 1024 the bar is drawn 131.7 pixels wide, 105.4 layout x units,
    // but the hit test takes width and caps as layout x units.
    SetScreen(1280, 1024);
    // The edges are computed in float, not typed as rounded decimals, because the exact left and
    // right cases turn on the last bit. The values are about 434.1512 and 565.8488.
    const float cap = 40.f * 0.39622f;
    const float left = 500.f - 50.f - cap, right = 500.f + 50.f + cap;
    const struct {
        float mx, my;
        bool hovered;
    } cases[] = {
        {left, 300, true},  {434.15f, 300, false},  // the left edge belongs to it
        {565.8487f, 300, true},  {right, 300, false},  // the right edge does not
        {560, 300, true},                                 // beyond the drawn bar (552.7)
        {500, 280, true},        {500, 279.99f, false},
        {500, 319.99f, true},    {500, 320, false},
    };
    for (const auto& c : cases) {
        // A new button starts lit, so a dim result shows that Process tested the position and
        // changed the colour.
        auto button = MakeButton();
        Step(c.mx, c.my, false, [&] { button->Process(); });
        EXPECT_EQ(ColourOf(*button), c.hovered ? kLit : kDim) << c.mx << ", " << c.my;
    }
}

// Filled by the callback through its data pointer and by the test itself, so one list shows the
// order of both.
struct CallbackLog {
    std::vector<std::string> events;
    GUIButton* button = nullptr;
    void* data = nullptr;
};

TEST_F(ButtonTest, CallbackRunsInTheClickFrameBeforeTheOwnerSeesClicked) {
    // Declared before the button, which is handed its address, so the log is destroyed after it.
    CallbackLog log;
    auto callback = [](GUIButton* b, void* data) {
        auto* l = static_cast<CallbackLog*>(data);
        // Records clicked as the callback finds it: 1 means the flag is set before the callback
        // runs.
        l->events.push_back(std::string("callback, clicked ") + std::to_string(b->clicked));
        l->button = b;
        l->data = data;
    };
    auto button = MakeButton(nullptr, callback, &log);
    const auto frame = [&](bool held) {
        Step(500, 300, held, [&] {
            button->Process();
            // Plays the owner, who polls clicked right after Process in the same frame.
            if (button->clicked) log.events.push_back("owner sees clicked");
        });
    };
    // Press, hold, release, idle. Only the third frame may add events, and the fourth shows that
    // neither the callback nor clicked repeats.
    frame(true);
    frame(true);
    frame(false);
    frame(false);
    EXPECT_EQ(log.events, (std::vector<std::string>{"callback, clicked 1", "owner sees clicked"}));
    EXPECT_EQ(log.button, button.get());
    EXPECT_EQ(log.data, &log);
}

TEST_F(ButtonTest, HiddenOrInactiveButtonKeepsItsState) {
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "inactive");
        auto button = MakeButton();
        // A full click first, so the button holds clicked 1, pressed 0 and the lit colour, all of
        // which can be seen to stay.
        Step(500, 300, true, [&] { button->Process(); });
        Step(500, 300, false, [&] { button->Process(); });
        ASSERT_EQ(button->clicked, 1);
        (hide ? button->renderState : button->processState) = 0;
        // Had Process run its course here, clicked would drop to 0 and the colour would turn dim,
        // because the mouse is outside.
        Step(100, 100, true, [&] { button->Process(); });
        EXPECT_EQ(button->clicked, 1);
        EXPECT_EQ(button->pressed, 0);
        EXPECT_EQ(ColourOf(*button), kLit);
        (hide ? button->renderState : button->processState) = 1;
        // With the flag back at 1, the next Process ends the click that was held over.
        Step(100, 100, false, [&] { button->Process(); });
        EXPECT_EQ(button->clicked, 0);
    }
}

TEST_F(ButtonTest, ConstructorCopiesTextAndKeepsTheCaptionPointer) {
    char text[] = "Play";
    const char* caption = "Speed";
    int data = 0;
    // The numbers 1 to 6 all differ, so a mix-up between two arguments would show in the fields
    // below.
    GUIButton button(&gui_, 1, 2, 3, 4, text, 5, caption, 6, &data, nullptr);
    text[0] = 'X';
    EXPECT_STREQ(button.text, "Play");
    // Compares addresses, not characters: the caption is not copied, so its string must outlive
    // the button.
    EXPECT_EQ(button.caption, caption);
    EXPECT_EQ(button.height, 3);
    EXPECT_EQ(button.width, 4);
    EXPECT_EQ(button.textSize, 5);
    EXPECT_EQ(button.captionSize, 6);
    EXPECT_EQ(button.userData, &data);
    EXPECT_EQ(ColourOf(button), kLit);
    EXPECT_EQ(button.renderState, 1);
    EXPECT_EQ(button.processState, 1);
    EXPECT_EQ(button.prev, nullptr);
    EXPECT_EQ(button.next, nullptr);
    EXPECT_EQ(button.parent, nullptr);
    button.SetText("Pause");
    EXPECT_STREQ(button.text, "Pause");
}

TEST_F(ButtonTest, BarIsThreePiecesFromTheAtlas) {
    auto button = MakeButton("Cap");
    // Process must come before Render: it dims the colour for a mouse outside, and Render then
    // uses that colour for the bar and text.
    const auto& drawn = Step(100, 100, false, [&] {
        button->Process();
        button->Render();
    });
    // Three pieces, the caption's three glyphs, the text's two.
    ASSERT_EQ(drawn.size(), 8u);
    const struct {
        float left, right, uLeft, uRight;
    } pieces[] = {
        {434.1512f, 450, 0, 0.041015625f},
        {450, 550, 0.041015625f, 0.220703125f},
        {550, 565.8488f, 0.220703125f, 0.26171875f},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Vertices 0 and 2 are the upper left and lower right corners, enough to fix an upright
        // rectangle.
        const DrawVertex* v = drawn[i].vertices;
        EXPECT_EQ(drawn[i].texture.As<HostTexture>(), Atlas());
        EXPECT_FLOAT_EQ(v[0].x, pieces[i].left);
        EXPECT_FLOAT_EQ(v[2].x, pieces[i].right);
        EXPECT_FLOAT_EQ(v[0].y, 280);
        EXPECT_FLOAT_EQ(v[2].y, 320);
        // The pieces meet without a gap in both x and u. A cap's u span over the bar's v span,
        // 0.041015625 / 0.103515625, is about 0.39622, the same ratio as its drawn width to
        // height.
        EXPECT_FLOAT_EQ(v[0].u, pieces[i].uLeft);
        EXPECT_FLOAT_EQ(v[2].u, pieces[i].uRight);
        EXPECT_EQ(v[0].v, 0);
        EXPECT_FLOAT_EQ(v[2].v, 0.103515625f);
        EXPECT_EQ(Colour(v[0]), kDim);
    }
    // Caption: white, 16 high, its lower edge 5 above the bar (y 275), centred on x.
    EXPECT_EQ(GlyphText(drawn, 3, 3), "Cap");
    EXPECT_FLOAT_EQ(drawn[3].vertices[2].y, 275);
    EXPECT_FLOAT_EQ(drawn[3].vertices[0].y, 259);
    // Each glyph advances 16 * 0.8 * 16 / 32 = 6.4, so three take 19.2 and the first starts at 500
    // - 9.6 = 490.4.
    EXPECT_FLOAT_EQ(drawn[3].vertices[0].x, 500 - 3 * 16 * 0.8f * 16 / 32 / 2);
    EXPECT_EQ(Colour(drawn[3].vertices[0]), kLit);
    // Text: centred on the bar, 20 high, in the bar's colour.
    EXPECT_EQ(GlyphText(drawn, 6, 2), "OK");
    EXPECT_FLOAT_EQ(drawn[6].vertices[0].y, 290);
    // At size 20 a glyph advances 8, so the text is 16 wide and starts at 492.
    EXPECT_FLOAT_EQ(drawn[6].vertices[0].x, 500 - 2 * 16 * 0.8f * 20 / 32 / 2);
    EXPECT_EQ(Colour(drawn[6].vertices[0]), kDim);
}

TEST_F(ButtonTest, BarScalesWithTheScreenHeightAndSitsAtTheScaledX) {
    SetScreen(1280, 1024);
    auto button = MakeButton();
    const auto& drawn = Step(100, 100, false, [&] { button->Render(); });
    ASSERT_EQ(drawn.size(), 5u);  // no caption
    // X = 625 pixels, the middle 100 pixels wide.
    EXPECT_FLOAT_EQ(drawn[1].vertices[0].x, 575);
    // The centre scales with the width, 500 * 1.25 = 625, but lengths follow the height and stay
    // at one pixel per unit here: 625 - 50 to 625 + 50.
    EXPECT_FLOAT_EQ(drawn[1].vertices[2].x, 675);
    EXPECT_EQ(Colour(drawn[0].vertices[0]), kLit);  // never processed: white
}

TEST_F(ButtonTest, HiddenButtonDrawsNothingInactiveOneDraws) {
    auto button = MakeButton("Cap");
    // processState stops Process alone, while renderState at 0 stops both Process and Render.
    button->processState = 0;
    EXPECT_EQ(Step(100, 100, false, [&] { button->Render(); }).size(), 8u);
    button->renderState = 0;
    EXPECT_EQ(Step(100, 100, false, [&] { button->Render(); }).size(), 0u);
}

}  // namespace

// Check box: one flip per fresh press on the box, `changed` for one Process,
// the box image by state and the text by placement. Label: drawn always.
#include <memory>

#include "widget_fixture.h"

namespace {

class CheckTest : public WidgetTest {
protected:
    // The plug-in's check box: 25 square at (800, 800) with a text of size 25.
    std::unique_ptr<GUICheck> MakeCheck(bool checked, const char* text = "On", int placement = 1) {
        RwV2D position{800, 800};
        return std::make_unique<GUICheck>(&gui_, &position, 25.f, checked, text, 25.f, placement);
    }
    void Frame(GUICheck& check, float mx, float my, bool held) {
        Step(mx, my, held, [&] { check.Process(); });
    }
};

TEST_F(CheckTest, FlipsOncePerFreshPressOnTheBox) {
    const struct {
        float mx, my;
        bool held;
        int checked, changed;
    } steps[] = {
        {800, 800, true, 1, 1},   // press on the box
        {800, 800, true, 1, 0},   // still held: no second flip
        {800, 800, true, 1, 0},
        {800, 800, false, 1, 0},
        {787.5f, 787.5f, true, 0, 1},  // a new press at the top-left corner
        {0, 0, false, 0, 0},
        {0, 0, true, 0, 0},       // pressed elsewhere and moved on while held
        {800, 800, true, 0, 0},
        {800, 800, false, 0, 0},
        {812.5f, 800, true, 0, 0},  // the right edge is outside
        {800, 800, false, 0, 0},
        {800, 812.5f, true, 0, 0},  // so is the bottom edge
    };
    auto check = MakeCheck(false);
    for (size_t i = 0; i < std::size(steps); ++i) {
        Frame(*check, steps[i].mx, steps[i].my, steps[i].held);
        EXPECT_EQ(check->checked, steps[i].checked) << "step " << i;
        EXPECT_EQ(check->changed, steps[i].changed) << "step " << i;
    }
}

TEST_F(CheckTest, HitBoxIgnoresTheScreensShape) {
    // The half size 12.5 is taken as layout x units on any screen.
    SetScreen(1280, 1024);
    for (const float mx : {787.5f, 812.49f}) {
        auto check = MakeCheck(false);
        Frame(*check, mx, 800, false);
        Frame(*check, mx, 800, true);
        EXPECT_EQ(check->checked, 1) << mx;
    }
}

TEST_F(CheckTest, OutsideWritesAndHiddenBoxesLeaveChangedAlone) {
    auto check = MakeCheck(true);
    check->checked = 0;  // written by the owner
    Frame(*check, 0, 0, false);
    EXPECT_EQ(check->changed, 0);

    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "inactive");
        auto box = MakeCheck(false);
        Frame(*box, 0, 0, false);
        Frame(*box, 800, 800, true);
        ASSERT_EQ(box->changed, 1);
        (hide ? box->renderState : box->processState) = 0;
        Frame(*box, 800, 800, false);
        Frame(*box, 800, 800, true);
        EXPECT_EQ(box->changed, 1);
        EXPECT_EQ(box->checked, 1);
        (hide ? box->renderState : box->processState) = 1;
        Frame(*box, 800, 800, true);
        EXPECT_EQ(box->changed, 0);
    }
}

TEST_F(CheckTest, ConstructorCopiesTheTextOrStoresNone) {
    char text[] = "Attach";
    RwV2D position{1, 2};
    GUICheck withText(&gui_, &position, 3, true, text, 4, 2);
    text[0] = 'X';
    EXPECT_STREQ(withText.text, "Attach");
    EXPECT_EQ(withText.textPlacement, 2);
    EXPECT_EQ(withText.textSize, 4);
    EXPECT_EQ(withText.size, 3);
    EXPECT_EQ(withText.checked, 1);
    EXPECT_EQ(withText.changed, 0);
    EXPECT_EQ(withText.renderState, 1);
    EXPECT_EQ(withText.processState, 1);
    EXPECT_EQ(withText.prev, nullptr);
    GUICheck none(&gui_, &position, 3, false, nullptr, 4, 2);
    EXPECT_EQ(none.text, nullptr);
    EXPECT_EQ(none.textPlacement, 0);
    EXPECT_EQ(none.textSize, 0);
    EXPECT_EQ(none.checked, 0);
}

TEST_F(CheckTest, BoxImageFollowsTheState) {
    const TextureNames textures({"check_true", "check_false"});
    SetScreen(1280, 1024);
    for (const bool checked : {true, false}) {
        auto check = MakeCheck(checked, nullptr);
        const auto& drawn = Step(0, 0, false, [&] { check->Render(); });
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].texture.As<HostTexture>(), TextureNames::Of(checked ? "check_true" : "check_false"));
        // X 1000, Y 800: 25 pixels square either way.
        const QuadBox b = BoxOf(drawn[0]);
        EXPECT_FLOAT_EQ(b.left, 987.5f);
        EXPECT_FLOAT_EQ(b.right, 1012.5f);
        EXPECT_FLOAT_EQ(b.top, 787.5f);
        EXPECT_FLOAT_EQ(b.bottom, 812.5f);
        EXPECT_EQ(drawn[0].vertices[0].u, 0);
        EXPECT_EQ(drawn[0].vertices[2].u, 1);
        EXPECT_EQ(drawn[0].vertices[2].v, 1);
        EXPECT_EQ(Colour(drawn[0].vertices[0]), (std::vector<int>{255, 255, 255, 255}));
    }
}

TEST_F(CheckTest, TextPlacements) {
    // "On" at size 25: two glyphs advancing 16 * 0.8 * 25 / 32 = 10 each, 20 wide in all.
    const struct {
        int placement;
        float firstX, centreY;
    } cases[] = {
        {0, 800 - 12.5f - 5 - 20, 800},   // ends 5 left of the box, level with it
        {1, 800 - 10, 800 - 12.5f - 12.5f},  // centred above, touching the top
        {2, 800 + 12.5f + 5, 800 - 25},   // starts 5 right of the box, 25 above its centre
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement);
        auto check = MakeCheck(true, "On", c.placement);
        const auto& drawn = Step(0, 0, false, [&] { check->Render(); });
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_EQ(GlyphText(drawn, 1, 2), "On");
        EXPECT_FLOAT_EQ(drawn[1].vertices[0].x, c.firstX);
        EXPECT_FLOAT_EQ(drawn[1].vertices[0].y, c.centreY - 12.5f);
        EXPECT_EQ(Colour(drawn[1].vertices[0]), (std::vector<int>{255, 255, 255, 255}));
    }
    for (const int placement : {3, -1}) {
        auto check = MakeCheck(true, "On", placement);
        EXPECT_EQ(Step(0, 0, false, [&] { check->Render(); }).size(), 1u) << placement;
    }
    for (const int placement : {0, 1, 2}) {
        auto check = MakeCheck(true, nullptr, placement);
        EXPECT_EQ(Step(0, 0, false, [&] { check->Render(); }).size(), 1u) << placement;
    }
    auto hidden = MakeCheck(true);
    hidden->renderState = 0;
    EXPECT_EQ(Step(0, 0, false, [&] { hidden->Render(); }).size(), 0u);
}

TEST_F(CheckTest, LabelIsDrawnWhateverItsFlags) {
    RwV2D position{300, 200};
    RwRGBA colour{10, 20, 30, 40};
    GUILabel label(&gui_, &position, "Hi", 20, &colour, 2);
    colour.r = 99;
    EXPECT_EQ(label.renderState, 0);
    const auto& drawn = Step(0, 0, false, [&] {
        label.Process();
        label.Render();
    });
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(GlyphText(drawn, 0, 2), "Hi");
    EXPECT_EQ(Colour(drawn[0].vertices[0]), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].x, 300 - 16);  // ends at x: 2 glyphs advancing 8
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].y, 190);
    label.SetText("");
    EXPECT_EQ(Step(0, 0, false, [&] { label.Render(); }).size(), 0u);
    label.SetText("abc");
    EXPECT_STREQ(label.text, "abc");
    EXPECT_EQ(Step(0, 0, false, [&] { label.Render(); }).size(), 3u);
}

}  // namespace

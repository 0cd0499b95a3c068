// Slider: start from the bound variable or min, SetValue, dragging and its
// bounds, the value entry, a slider without a range, and what it queues.
#include <memory>
#include <string>

#include "widget_fixture.h"

namespace {

class SliderTest : public WidgetTest {
protected:
    // Centred at (500, 400): on a 1024 x 1024 screen the knob travels from 385
    // to 615; the value box is x 480 to 520, y 415 to 435 (text size 20).
    std::unique_ptr<GUISlider> MakeSlider(float min, float max, float* bound = nullptr, const char* caption = nullptr) {
        return std::make_unique<GUISlider>(&gui_, caption, 20.f, 500.f, 400.f, min, max, bound);
    }
    void Frame(GUISlider& s, float mx, float my, bool held) {
        Step(mx, my, held, [&] { s.Process(); });
    }
    // A press and a release at (mx, my), one frame each.
    void Click(GUISlider& s, float mx, float my) {
        Frame(s, mx, my, true);
        Frame(s, mx, my, false);
    }
    // Each key pressed in one frame and released in the next, the cursor away from the slider.
    void Type(GUISlider& s, const std::vector<int>& keys) {
        for (int key : keys) {
            hostsim::SetKey(key, true);
            Frame(s, 900, 900, false);
            hostsim::SetKey(key, false);
            Frame(s, 900, 900, false);
        }
    }
};

TEST_F(SliderTest, StartsAtTheBoundVariableOrAtMin) {
    float bound = 3;
    auto boundSlider = MakeSlider(0, 10, &bound);
    EXPECT_EQ(boundSlider->value, 3);
    EXPECT_FLOAT_EQ(boundSlider->fraction, 0.3f);
    EXPECT_FLOAT_EQ(boundSlider->knobOffset, 230 * 0.3f - 115);
    auto unbound = MakeSlider(2, 10);
    EXPECT_EQ(unbound->value, 2);
    EXPECT_EQ(unbound->fraction, 0);
    EXPECT_FLOAT_EQ(unbound->knobOffset, -115);
    EXPECT_EQ(unbound->boundValue, nullptr);
    EXPECT_EQ(unbound->dragging, 0);
    EXPECT_EQ(unbound->valueField, nullptr);
    EXPECT_EQ(unbound->renderState, 1);
    EXPECT_EQ(unbound->processState, 1);
    EXPECT_EQ(unbound->parent, nullptr);
    // Knob travel is converted with HeightToWidth: on 1280 x 1024 it is 184 wide.
    SetScreen(1280, 1024);
    EXPECT_FLOAT_EQ(MakeSlider(0, 10)->knobOffset, -92);
}

TEST_F(SliderTest, ProcessRewritesTheBoundVariableAndSetValueMovesBoth) {
    float bound = 4;
    auto slider = MakeSlider(0, 10, &bound);
    bound = 9;  // changed elsewhere: undone by the next Process
    Frame(*slider, 900, 900, false);
    EXPECT_FLOAT_EQ(bound, 4);
    slider->SetValue(7.5f);
    EXPECT_EQ(bound, 7.5f);
    EXPECT_FLOAT_EQ(slider->knobOffset, 230 * 0.75f - 115);
    Frame(*slider, 900, 900, false);
    EXPECT_FLOAT_EQ(bound, 7.5f);
    EXPECT_FLOAT_EQ(slider->value, 7.5f);
    // A hidden slider leaves the variable alone.
    slider->renderState = 0;
    bound = 1;
    Frame(*slider, 900, 900, false);
    EXPECT_EQ(bound, 1);
}

TEST_F(SliderTest, SetValueBeyondTheEndsIsClampedByTheNextProcess) {
    const struct {
        float set, afterProcess, knob;
    } cases[] = {{20, 10, 115}, {-5, 0, -115}};
    for (const auto& c : cases) {
        float bound = 0;
        auto slider = MakeSlider(0, 10, &bound);
        slider->SetValue(c.set);
        EXPECT_EQ(slider->value, c.set);
        EXPECT_EQ(bound, c.set);
        Frame(*slider, 900, 900, false);
        EXPECT_FLOAT_EQ(slider->knobOffset, c.knob);
        EXPECT_FLOAT_EQ(slider->value, c.afterProcess);
        EXPECT_FLOAT_EQ(bound, c.afterProcess);
    }
}

struct DragStep {
    float mx, my;
    bool held;
    int dragging;
    float value;
    std::vector<int> colour;
};

TEST_F(SliderTest, DraggingFollowsTheCursorAndStopsAtTheEnds) {
    const std::vector<int> lit{255, 255, 255, 255}, dim{255, 255, 255, 100}, red{255, 0, 0, 255},
        dimRed{255, 0, 0, 100};
    // min 0 and max 10: the knob starts at x 385.
    const struct {
        const char* name;
        std::vector<DragStep> steps;
    } sequences[] = {
        {"drag past both ends",
         {{385, 400, true, 1, 0, red},
          {900, 400, true, 1, 10, dimRed},
          {0, 400, true, 1, 0, dimRed},
          {500, 700, true, 1, 5, dimRed},  // dragging ignores the height
          {500, 700, false, 0, 5, dim},
          {900, 400, false, 0, 5, dim}}},
        {"no press edge: held off the knob, moved onto it",
         {{300, 400, true, 0, 0, dim}, {390, 405, true, 1, 0.2173913f, red}, {390, 405, false, 0, 0.2173913f, lit}}},
        {"held elsewhere does not drag", {{500, 400, true, 0, 0, dim}, {900, 400, true, 0, 0, dim}}},
    };
    for (const auto& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        auto slider = MakeSlider(0, 10);
        for (size_t i = 0; i < sequence.steps.size(); ++i) {
            const DragStep& s = sequence.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i);
            Frame(*slider, s.mx, s.my, s.held);
            EXPECT_EQ(slider->dragging, s.dragging);
            EXPECT_FLOAT_EQ(slider->value, s.value);
            const RwRGBA c = slider->color;
            EXPECT_EQ((std::vector<int>{c.r, c.g, c.b, c.a}), s.colour);
        }
    }
}

TEST_F(SliderTest, KnobHitBoxIgnoresTheScreensShape) {
    // On 1280 x 1024 the knob at min sits at 500 - 92 = 408; its hit box is
    // 17.9244 layout x units either side whatever the screen.
    SetScreen(1280, 1024);
    const struct {
        float mx, my;
        bool hovered;
    } cases[] = {
        {390.0756f, 400, true}, {390.07f, 400, false}, {425.9243f, 400, true}, {425.9245f, 400, false},
        {408, 390, true},       {408, 389.99f, false}, {408, 409.99f, true},   {408, 410, false},
    };
    for (const auto& c : cases) {
        auto slider = MakeSlider(0, 10);
        Frame(*slider, c.mx, c.my, false);
        EXPECT_EQ(slider->color.a, c.hovered ? 255 : 100) << c.mx << ", " << c.my;
    }
}

TEST_F(SliderTest, ValueFieldOpensOnTheValueWithItsShortestForm) {
    float bound = 12.5f;
    auto slider = MakeSlider(0, 50, &bound, "Speed");
    // Shown with two decimals.
    const auto& shown = Step(900, 900, false, [&] { slider->Render(); });
    ASSERT_EQ(shown.size(), 4u + 5 + 5);  // track, knob, "12.50", "Speed"
    EXPECT_EQ(GlyphText(shown, 4, 5), "12.50");

    Frame(*slider, 900, 900, true);  // a press elsewhere opens nothing
    EXPECT_EQ(slider->valueField, nullptr);
    Frame(*slider, 519.99f, 434.99f, false);
    Frame(*slider, 519.99f, 434.99f, true);  // the value box's far corner
    ASSERT_NE(slider->valueField, nullptr);
    GUITextField& field = *slider->valueField;
    EXPECT_STREQ(field.GetText(), "12.5");
    EXPECT_EQ(field.focused, 1);
    EXPECT_EQ(field.inputMode, 2);
    EXPECT_EQ(field.maxLength, 10);
    EXPECT_EQ(field.x, 500);
    EXPECT_EQ(field.y, 425);
    EXPECT_EQ(field.width, 200);
    EXPECT_EQ(field.height, 20);

    // The field is drawn in place of the value.
    const auto& open = Step(900, 900, false, [&] { slider->Render(); });
    ASSERT_EQ(open.size(), 4u + 1 + 4 + 5);
    EXPECT_EQ(open[4].texture.As<HostTexture>(), Atlas());
    EXPECT_EQ(GlyphText(open, 5, 4), "12.5");

    // A fresh press on the value text keeps it open; the slider is destroyed with it open.
    Frame(*slider, 480, 415, true);
    EXPECT_EQ(slider->valueField, &field);
    Frame(*slider, 480, 415, false);
    EXPECT_EQ(slider->valueField, &field);
}

TEST_F(SliderTest, ValueFieldClosesAndTakesTheNumber) {
    const std::vector<int> clear{kBackspace, kBackspace, kBackspace, kBackspace};
    const struct {
        const char* name;
        std::vector<int> typed;
        bool byEnter;
        float value;
    } cases[] = {
        {"Enter with an empty text leaves the value", clear, true, 12.5f},
        {"1000 into max 50 by Enter", {kBackspace, kBackspace, kBackspace, kBackspace, '1', '0', '0', '0'}, true, 50},
        {"a press outside takes the value", {kBackspace, kBackspace, kBackspace, '7', kPeriod, '2', '5'}, false, 17.25f},
        {"a lone point reads as 0", {kBackspace, kBackspace, kBackspace, kBackspace, kPeriod}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hostsim::ReleaseAllKeys();
        float bound = 12.5f;
        auto slider = MakeSlider(0, 50, &bound);
        Click(*slider, 500, 425);
        ASSERT_NE(slider->valueField, nullptr);
        Type(*slider, c.typed);
        ASSERT_NE(slider->valueField, nullptr);
        if (c.byEnter) {
            hostsim::SetKey(kEnter, true);
            Frame(*slider, 900, 900, false);
            hostsim::SetKey(kEnter, false);
        } else {
            Frame(*slider, 100, 100, true);
        }
        EXPECT_EQ(slider->valueField, nullptr);
        EXPECT_FLOAT_EQ(slider->value, c.value);
        EXPECT_FLOAT_EQ(bound, c.value);
        Frame(*slider, 100, 100, false);
        EXPECT_FLOAT_EQ(slider->value, c.value);  // the knob sits where the value is
    }
}

TEST_F(SliderTest, SliderWithoutARangeStaysAtMin) {
    const struct {
        float min, max;
    } cases[] = {{5, 5}, {10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " to " << c.max);
        float bound = 7;
        auto slider = MakeSlider(c.min, c.max, &bound);
        EXPECT_EQ(slider->value, c.min);  // from the start, not from the first Process
        EXPECT_EQ(bound, c.min);
        EXPECT_EQ(slider->fraction, 0);
        EXPECT_FLOAT_EQ(slider->knobOffset, -115);
        Frame(*slider, 385, 400, true);
        Frame(*slider, 900, 400, true);  // dragged to the right end
        EXPECT_EQ(slider->fraction, 0);
        EXPECT_EQ(slider->value, c.min);
        EXPECT_EQ(bound, c.min);
        slider->SetValue(3);
        EXPECT_EQ(slider->value, c.min);
        EXPECT_EQ(bound, c.min);
        EXPECT_EQ(slider->fraction, 0);
        Frame(*slider, 900, 400, false);
        EXPECT_EQ(slider->value, c.min);
    }
}

// The knob's offset is in layout x units: on a screen of another shape it is
// placed again from the bound value, which stays as it was.
TEST_F(SliderTest, ScreenOfAnotherShapePlacesTheKnobAgain) {
    float bound = 10;
    auto slider = MakeSlider(0, 50, &bound);
    EXPECT_FLOAT_EQ(slider->knobOffset, 230 * 0.2f - 115);
    SetScreen(1280, 720);  // the travel is 115 * 720 / 1280 = 64.6875 either side
    Frame(*slider, 900, 900, false);
    EXPECT_FLOAT_EQ(slider->knobOffset, 129.375f * 0.2f - 64.6875f);
    EXPECT_FLOAT_EQ(bound, 10);
    EXPECT_FLOAT_EQ(slider->value, 10);

    // What the slider edits moved since it was last placed (a playing track's
    // progress): the knob is placed from there, not from what it last showed.
    bound = 40;
    SetScreen(1024, 768);
    Frame(*slider, 900, 900, false);
    EXPECT_FLOAT_EQ(bound, 40);
    EXPECT_FLOAT_EQ(slider->value, 40);
}

TEST_F(SliderTest, TrackKnobValueAndCaption) {
    SetScreen(1280, 1024);
    auto slider = MakeSlider(0, 10, nullptr, "Speed");
    slider->SetValue(2.5f);
    const auto& drawn = Step(900, 900, false, [&] {
        slider->Process();
        slider->Render();
    });
    ASSERT_EQ(drawn.size(), 1u + 3 + 4 + 5);
    // Track: X 625, 230 x 10 pixels, from the atlas.
    const QuadBox track = BoxOf(drawn[0]);
    EXPECT_FLOAT_EQ(track.left, 510);
    EXPECT_FLOAT_EQ(track.right, 740);
    EXPECT_FLOAT_EQ(track.top, 395);
    EXPECT_FLOAT_EQ(track.bottom, 405);
    EXPECT_EQ(drawn[0].vertices[0].u, 0);
    EXPECT_FLOAT_EQ(drawn[0].vertices[2].u, 0.538f);
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].v, 0.6f);
    EXPECT_FLOAT_EQ(drawn[0].vertices[2].v, 0.61f);
    EXPECT_EQ(drawn[0].texture.As<HostTexture>(), Atlas());
    // Knob: a quarter along, layout 500 - 92 + 46 = 454, pixel 567.5; 20 x 20
    // pixels with caps 7.9244 wide, dim (not hovered).
    EXPECT_FLOAT_EQ(BoxOf(drawn[1]).left, 567.5f - 10 - 7.9244f);
    EXPECT_FLOAT_EQ(BoxOf(drawn[2]).left, 557.5f);
    EXPECT_FLOAT_EQ(BoxOf(drawn[2]).right, 577.5f);
    EXPECT_FLOAT_EQ(BoxOf(drawn[3]).right, 577.5f + 7.9244f);
    EXPECT_FLOAT_EQ(BoxOf(drawn[2]).top, 390);
    EXPECT_FLOAT_EQ(BoxOf(drawn[2]).bottom, 410);
    EXPECT_FLOAT_EQ(drawn[2].vertices[2].u, 0.220703125f);
    EXPECT_EQ(Colour(drawn[2].vertices[0]), (std::vector<int>{255, 255, 255, 100}));
    // Value 25 below, caption 20 above, both white and centred.
    EXPECT_EQ(GlyphText(drawn, 4, 4), "2.50");
    EXPECT_FLOAT_EQ(drawn[4].vertices[0].y, 415);
    EXPECT_EQ(Colour(drawn[4].vertices[0]), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(GlyphText(drawn, 8, 5), "Speed");
    EXPECT_FLOAT_EQ(drawn[8].vertices[0].y, 370);
    EXPECT_FLOAT_EQ(drawn[8].vertices[0].x, 625 - 5 * 16 * 0.8f * 20 / 32 / 2);
    slider->renderState = 0;
    EXPECT_EQ(Step(900, 900, false, [&] { slider->Render(); }).size(), 0u);
}

}  // namespace

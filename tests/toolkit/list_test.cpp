// List: the scroll bar's presence, selection, the repeating buttons, the
// scroller, the row operations and their bounds, and what it queues.
#include <memory>
#include <string>

#include "widget_fixture.h"

namespace {

class ListTest : public WidgetTest {
protected:
    // The plug-in's list: 180 wide, 10 rows of 20, centred at (500, 500). On a
    // 1024 x 1024 screen the box spans x 410 to 590 and y 400 to 600; the
    // scroll bar x 570 to 590, its buttons y 400 to 420 and 580 to 600, and the
    // scroller's centre travels from 435 to 565.
    std::unique_ptr<GUIList> MakeList(int rows) {
        RwV2D position{500, 500};
        auto list = std::make_unique<GUIList>(&gui_, &position, 180.f, 10.f, 20.f, nullptr, 0);
        for (int i = 0; i < rows; ++i) list->AddRow(("r" + std::to_string(i)).c_str());
        return list;
    }
    void Frame(GUIList& list, float mx, float my, bool held) {
        Step(mx, my, held, [&] { list.Process(); });
    }
    void Click(GUIList& list, float mx, float my) {
        Frame(list, mx, my, true);
        Frame(list, mx, my, false);
    }
};

TEST_F(ListTest, ScrollBarOnlyWithMoreRowsThanFit) {
    auto ten = MakeList(10);
    ten->scroll = 3;
    Frame(*ten, 900, 900, false);
    EXPECT_EQ(ten->hasScrollBar, 0);
    EXPECT_EQ(ten->scroll, 0);

    auto eleven = MakeList(11);
    eleven->scroll = 5;
    Frame(*eleven, 900, 900, false);
    EXPECT_EQ(eleven->hasScrollBar, 1);
    EXPECT_EQ(eleven->scroll, 1);
    eleven->scroll = -2;
    Frame(*eleven, 900, 900, false);
    EXPECT_EQ(eleven->scroll, 0);
}

TEST_F(ListTest, FreshPressOnAFilledRowSelectsIt) {
    const struct {
        const char* name;
        int rows, scroll;
        float mx, my;
        int selected;  // starting from 0
    } cases[] = {
        {"fourth row", 5, 0, 450, 465, 3},
        {"first row, top-left corner", 5, 0, 410, 400, 0},
        {"scrolled by 2", 20, 2, 450, 465, 5},
        {"empty row below the last", 3, 0, 450, 465, 0},
        {"below the box", 5, 0, 450, 600, 0},
        {"on the scroll bar", 20, 0, 575, 465, 0},
        {"left of the scroll bar", 20, 0, 569.99f, 465, 3},
        {"where the bar would be, without one", 5, 0, 580, 465, 3},
        {"right of the box", 5, 0, 590, 465, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = MakeList(c.rows);
        list->scroll = c.scroll;
        Click(*list, c.mx, c.my);
        EXPECT_EQ(list->selected, c.selected);
        EXPECT_EQ(list->scroll, c.scroll);
    }
    // Only a fresh press: held elsewhere and moved onto a row selects nothing.
    auto list = MakeList(5);
    Frame(*list, 900, 900, true);
    Frame(*list, 450, 465, true);
    EXPECT_EQ(list->selected, 0);
}

TEST_F(ListTest, HeldButtonsStepOncePerHundredMilliseconds) {
    // 20 rows: scroll runs 0 to 10. The list was built at time 0.
    auto list = MakeList(20);
    const struct {
        uint32_t time;
        float my;  // on the bar, held
        int scroll, upHeld, downHeld;
    } steps[] = {
        {50, 590, 0, 0, 1},    // down held: not 100 ms yet
        {100, 590, 0, 0, 1},   // exactly 100: not more
        {101, 590, 1, 0, 1},
        {201, 590, 1, 0, 1},
        {202, 590, 2, 0, 1},
        {250, 405, 2, 1, 0},   // up: the last step of either counts
        {303, 405, 1, 1, 0},
        {404, 405, 0, 1, 0},
        {600, 405, 0, 1, 0},   // at the top already
        {601, 500, 0, 0, 0},   // between the buttons
    };
    for (const auto& s : steps) {
        SetNextFrameTime(s.time);
        Frame(*list, 580, s.my, true);
        EXPECT_EQ(list->scroll, s.scroll) << "at " << s.time;
        EXPECT_EQ(list->upHeld, s.upHeld) << "at " << s.time;
        EXPECT_EQ(list->downHeld, s.downHeld) << "at " << s.time;
    }
    // Holding down to the end: the last row comes to the bottom and no further.
    uint32_t time = 1000;
    for (int i = 0; i < 30; ++i, time += 101) {
        SetNextFrameTime(time);
        Frame(*list, 580, 590, true);
    }
    EXPECT_EQ(list->scroll, 10);
    EXPECT_FLOAT_EQ(list->thumbPos, 65);
    Frame(*list, 580, 590, false);
    EXPECT_EQ(list->downHeld, 0);
    // The difference is signed: a last step later than the clock is not more than 100 ms ago.
    list->lastScrollTime = 9000;
    SetNextFrameTime(8000);
    Frame(*list, 580, 405, true);
    EXPECT_EQ(list->scroll, 10);
}

TEST_F(ListTest, ScrollerDragStopsInsideTheBoxAndSnapsOnRelease) {
    auto list = MakeList(20);
    Frame(*list, 900, 900, false);
    ASSERT_FLOAT_EQ(list->thumbPos, -65);  // scroll 0: centre at 435
    const struct {
        float my;
        bool held;
        int dragging, scroll;
        float thumbPos;
    } steps[] = {
        {449.99f, true, 1, 1, -50.01f},  // grabbed at its lower edge, no press edge needed: 10 * 14.99 / 130
        {900, true, 1, 10, 65},          // past the bottom: 35 inside
        {0, true, 1, 0, -65},            // past the top
        {500, true, 1, 5, 0},
        {510, true, 1, 5, 10},           // follows the mouse; rows move in whole steps
        {510, false, 0, 5, 0},           // released: snaps to where scroll is
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        Frame(*list, 575, steps[i].my, steps[i].held);
        EXPECT_EQ(list->dragging, steps[i].dragging) << "step " << i;
        EXPECT_EQ(list->scroll, steps[i].scroll) << "step " << i;
        EXPECT_NEAR(list->thumbPos, steps[i].thumbPos, 1e-4) << "step " << i;
    }
    // Held above the scroller: it is not grabbed, and the up button is not on it either.
    Frame(*list, 575, 460, true);
    EXPECT_EQ(list->dragging, 0);
}

TEST_F(ListTest, DragOverTheButtonsDoesNotStepThem) {
    auto list = MakeList(20);
    Frame(*list, 900, 900, false);
    Frame(*list, 575, 435, true);
    SetNextFrameTime(5000);
    Frame(*list, 575, 599, true);
    EXPECT_EQ(list->downHeld, 0);
    EXPECT_EQ(list->scroll, 10);
    EXPECT_EQ(list->lastScrollTime, 0u);
}

TEST_F(ListTest, ResetAndRemoveRowLeaveSelectionToTheNextProcess) {
    auto list = MakeList(10);
    list->selected = 7;
    list->Reset();
    EXPECT_EQ(list->rowCount, 0);
    list->AddRow("a");
    list->AddRow("b");
    EXPECT_EQ(list->selected, 7);
    Frame(*list, 900, 900, false);
    EXPECT_EQ(list->selected, 1);
    list->Reset();
    Frame(*list, 900, 900, false);
    EXPECT_EQ(list->selected, -1);
    Click(*list, 450, 405);  // nothing to select
    EXPECT_EQ(list->selected, -1);
}

TEST_F(ListTest, RemoveRowClosesTheGapAndIgnoresIndicesOutside) {
    auto list = MakeList(5);
    list->selected = 2;
    list->RemoveRow(2);
    ASSERT_EQ(list->rowCount, 4);
    EXPECT_STREQ(list->rows[2], "r3");  // the row that moved into the selected place
    EXPECT_STREQ(list->rows[3], "r4");
    EXPECT_EQ(list->rows[4], nullptr);
    EXPECT_EQ(list->selected, 2);
    for (int index : {-1, 4, 100, 1000}) list->RemoveRow(index);
    EXPECT_EQ(list->rowCount, 4);
    list->RemoveRow(3);
    list->RemoveRow(0);
    ASSERT_EQ(list->rowCount, 2);
    EXPECT_STREQ(list->rows[0], "r1");
    EXPECT_STREQ(list->rows[1], "r3");
}

TEST_F(ListTest, FullListIgnoresFurtherRows) {
    auto list = MakeList(GUIList::kMaxRows + 5);
    EXPECT_EQ(list->rowCount, GUIList::kMaxRows);
    EXPECT_STREQ(list->rows[GUIList::kMaxRows - 1], "r99");
    EXPECT_EQ(list->selected, 0);  // the field after the rows is untouched
    const char* initial[] = {"x", "y", "z"};
    RwV2D position{500, 500};
    GUIList copied(&gui_, &position, 180, 10, 20, initial, 3);
    ASSERT_EQ(copied.rowCount, 3);
    EXPECT_STREQ(copied.rows[2], "z");
    EXPECT_NE(copied.rows[2], initial[2]);
}

TEST_F(ListTest, ConstructorState) {
    SetNextFrameTime(777);
    RunFrame([] {});
    RwV2D position{1, 2};
    GUIList list(&gui_, &position, 3, 4, 5, nullptr, 0);
    EXPECT_EQ(list.x, 1);
    EXPECT_EQ(list.y, 2);
    EXPECT_EQ(list.width, 3);
    EXPECT_EQ(list.visibleRows, 4);
    EXPECT_EQ(list.rowHeight, 5);
    EXPECT_EQ(list.rowCount, 0);
    EXPECT_EQ(list.scroll, 0);
    EXPECT_EQ(list.thumbPos, 0);
    EXPECT_EQ(list.dragging, 0);
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(list.lastScrollTime, 777u);
    EXPECT_EQ(list.renderState, 1);
    EXPECT_EQ(list.processState, 1);
    EXPECT_EQ(list.prev, nullptr);
}

TEST_F(ListTest, HiddenListIsNotProcessed) {
    auto list = MakeList(5);
    list->processState = 0;
    Click(*list, 450, 465);
    EXPECT_EQ(list->selected, 0);
    EXPECT_EQ(list->hasScrollBar, 0);
}

const std::vector<int> kWhiteRgba{255, 255, 255, 255}, kBlackRgba{0, 0, 0, 255};

TEST_F(ListTest, BoxFrameBandRowsAndScrollBar) {
    const TextureNames textures(
        {"list_corners", "list_horisontal_borders", "list_vertical_borders", "scroll_buttons", "scroller"});
    SetScreen(1280, 1024);
    auto list = MakeList(11);
    list->selected = 2;
    list->scroll = 1;
    Frame(*list, 0, 0, false);
    ASSERT_EQ(list->hasScrollBar, 1);
    const auto& drawn = Step(0, 0, false, [&] { list->Render(); });
    // Frame 9, band 1, rows r1 to r10 (21 glyphs), bar 4.
    ASSERT_EQ(drawn.size(), 35u);

    // X 625: the box spans 535 to 715 across, 400 to 600 down; borders 5.
    struct Expected {
        const char* texture;
        QuadBox box;
        float u0, v0, u1, v1;
    };
    const Expected frame[] = {
        {nullptr, {535, 400, 715, 600}, 0, 0, 0, 0},
        {"list_corners", {530, 395, 535, 400}, 0, 0, 0.5f, 0.5f},
        {"list_corners", {715, 395, 720, 400}, 0.5f, 0, 1, 0.5f},
        {"list_corners", {530, 600, 535, 605}, 0, 0.5f, 0.5f, 1},
        {"list_corners", {715, 600, 720, 605}, 0.5f, 0.5f, 1, 1},
        {"list_vertical_borders", {530, 400, 535, 600}, 0, 0, 0.5f, 1},
        {"list_vertical_borders", {715, 400, 720, 600}, 0.5f, 0, 1, 1},
        {"list_horisontal_borders", {535, 395, 715, 400}, 0, 0, 1, 0.5f},
        {"list_horisontal_borders", {535, 600, 715, 605}, 0, 0.5f, 1, 1},
        // The selected row is the second shown: a white band from 420 to 440.
        {nullptr, {535, 420, 715, 440}, 0, 0, 0, 0},
    };
    for (size_t i = 0; i < std::size(frame); ++i) {
        SCOPED_TRACE(testing::Message() << "quad " << i);
        const Expected& e = frame[i];
        const QuadBox b = BoxOf(drawn[i]);
        EXPECT_FLOAT_EQ(b.left, e.box.left);
        EXPECT_FLOAT_EQ(b.top, e.box.top);
        EXPECT_FLOAT_EQ(b.right, e.box.right);
        EXPECT_FLOAT_EQ(b.bottom, e.box.bottom);
        EXPECT_EQ(drawn[i].texture.As<HostTexture>(), e.texture ? TextureNames::Of(e.texture) : nullptr);
        EXPECT_EQ(drawn[i].vertices[0].u, e.u0);
        EXPECT_EQ(drawn[i].vertices[0].v, e.v0);
        EXPECT_EQ(drawn[i].vertices[2].u, e.u1);
        EXPECT_EQ(drawn[i].vertices[2].v, e.v1);
    }
    EXPECT_EQ(Colour(drawn[0].vertices[0]), kBlackRgba);
    EXPECT_EQ(Colour(drawn[1].vertices[0]), kWhiteRgba);
    EXPECT_EQ(Colour(drawn[9].vertices[0]), kWhiteRgba);

    // Rows from the box's left edge, each centred in its row, 20 high; the
    // selected one black, the others white.
    EXPECT_EQ(GlyphText(drawn, 10, 21), "r1r2r3r4r5r6r7r8r9r10");
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        const DrawCommand& first = drawn[10 + 2 * row];
        EXPECT_FLOAT_EQ(first.vertices[0].x, 535);
        EXPECT_FLOAT_EQ(first.vertices[0].y, 400 + 20 * row);
        EXPECT_EQ(Colour(first.vertices[0]), row == 1 ? kBlackRgba : kWhiteRgba);
    }

    // Scroll bar: black strip, up and down buttons unpressed, the scroller at
    // the bottom (scroll 1 of 1: centre 565).
    const Expected bar[] = {
        {nullptr, {695, 400, 715, 600}, 0, 0, 0, 0},
        {"scroll_buttons", {695, 400, 715, 420}, 0, 0, 1, 0.25f},
        {"scroll_buttons", {695, 580, 715, 600}, 0, 0.5f, 1, 0.75f},
        {"scroller", {695, 550, 715, 580}, 0, 0, 0.5f, 1},
    };
    for (size_t i = 0; i < std::size(bar); ++i) {
        SCOPED_TRACE(testing::Message() << "bar quad " << i);
        const DrawCommand& c = drawn[31 + i];
        const QuadBox b = BoxOf(c);
        EXPECT_FLOAT_EQ(b.left, bar[i].box.left);
        EXPECT_FLOAT_EQ(b.top, bar[i].box.top);
        EXPECT_FLOAT_EQ(b.right, bar[i].box.right);
        EXPECT_FLOAT_EQ(b.bottom, bar[i].box.bottom);
        EXPECT_EQ(c.texture.As<HostTexture>(), bar[i].texture ? TextureNames::Of(bar[i].texture) : nullptr);
        EXPECT_EQ(c.vertices[0].u, bar[i].u0);
        EXPECT_EQ(c.vertices[0].v, bar[i].v0);
        EXPECT_EQ(c.vertices[2].u, bar[i].u1);
        EXPECT_EQ(c.vertices[2].v, bar[i].v1);
    }
    EXPECT_EQ(Colour(drawn[31].vertices[0]), kBlackRgba);
}

// A row wider than the box is cut and ends in "...", so that it stays inside
// the box (left of the scroll bar while there is one). Every glyph of the
// test font advances 8 pixels at this size, the box is 180 wide and the bar 20.
TEST_F(ListTest, LongRowsAreCutToTheBox) {
    SetScreen(1280, 1024);
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";  // 208 pixels
    const struct {
        const char* what;
        int extraRows;
        std::string first, second;
    } cases[] = {
        // 180 - 24 for "..." leaves 156: 19 letters; 22 letters are 176 and fit.
        {"without a bar", 0, "abcdefghijklmnopqrs...", "abcdefghijklmnopqrstuv"},
        // 160 - 24 leaves 136: 17 letters; 22 do not fit any more.
        {"with a bar", 9, "abcdefghijklmnopq...", "abcdefghijklmnopq..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RwV2D position{500, 500};
        GUIList list(&gui_, &position, 180.f, 10.f, 20.f, nullptr, 0);
        list.AddRow(alphabet.c_str());
        list.AddRow(alphabet.substr(0, 22).c_str());
        for (int i = 0; i < c.extraRows; ++i) list.AddRow("");
        list.selected = 5;
        Frame(list, 0, 0, false);
        const auto& drawn = Step(0, 0, false, [&] { list.Render(); });
        EXPECT_EQ(GlyphText(drawn, 10, c.first.size() + c.second.size()), c.first + c.second);
        EXPECT_EQ(list.rows[0], alphabet) << "the row itself is whole";
    }
}

TEST_F(ListTest, PressedImagesOfTheScrollBar) {
    const TextureNames textures({"scroll_buttons", "scroller"});
    const struct {
        int upHeld, downHeld, dragging;
        float upV, downV, scrollerU;
    } cases[] = {
        {0, 0, 0, 0, 0.5f, 0}, {1, 0, 0, 0.25f, 0.5f, 0}, {0, 1, 0, 0, 0.75f, 0}, {0, 0, 1, 0, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        auto list = MakeList(11);
        list->hasScrollBar = 1;
        list->upHeld = static_cast<uint8_t>(c.upHeld);
        list->downHeld = static_cast<uint8_t>(c.downHeld);
        list->dragging = static_cast<uint8_t>(c.dragging);
        const auto& drawn = Step(0, 0, false, [&] { list->Render(); });
        const size_t bar = drawn.size() - 4;
        EXPECT_EQ(drawn[bar + 1].vertices[0].v, c.upV);
        EXPECT_EQ(drawn[bar + 1].vertices[2].v, c.upV + 0.25f);
        EXPECT_EQ(drawn[bar + 2].vertices[0].v, c.downV);
        EXPECT_EQ(drawn[bar + 2].vertices[2].v, c.downV + 0.25f);
        EXPECT_EQ(drawn[bar + 3].vertices[0].u, c.scrollerU);
        EXPECT_EQ(drawn[bar + 3].vertices[2].u, c.scrollerU + 0.5f);
    }
}

TEST_F(ListTest, NoBandWhenTheSelectionIsScrolledAwayAndNothingWhenHidden) {
    auto list = MakeList(20);
    list->selected = 0;
    list->scroll = 1;
    Frame(*list, 0, 0, false);
    // Frame 9, rows r1 to r10 (21 glyphs), bar 4: no band.
    EXPECT_EQ(Step(0, 0, false, [&] { list->Render(); }).size(), 34u);
    list->selected = 11;  // the row just below the last one shown
    EXPECT_EQ(Step(0, 0, false, [&] { list->Render(); }).size(), 34u);
    list->renderState = 0;
    EXPECT_EQ(Step(0, 0, false, [&] { list->Render(); }).size(), 0u);
}

}  // namespace

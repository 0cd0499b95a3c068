// Windows: the frame, the title, the drag and the element contract.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "toolkit_fixture.h"

namespace {

// An element that records where it was called from.
class ProbeElement : public GUIElement {
public:
    explicit ProbeElement(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {
        renderState = 1;
        processState = 1;
    }
    // The log is written to even here, so it must outlive the probe. The tests declare it before
    // the window, which makes it the later of the two to be destroyed.
    ~ProbeElement() override {
        if (log_ != nullptr) log_->push_back("~" + name_);
    }
    void Process() override {
        // Copied during the call, because x and y hold the absolute position only while the window
        // is calling; afterwards they are relative to the window again.
        processAt = {x, y};
        if (log_ != nullptr) log_->push_back("Process " + name_);
    }
    void Render() override {
        renderAt = {x, y};
        if (log_ != nullptr) log_->push_back("Render " + name_);
    }
    // -1 stays until the first call, so a probe that was never reached can't pass for one called
    // at 0, 0.
    RwV2D processAt{-1, -1}, renderAt{-1, -1};

private:
    std::string name_;
    std::vector<std::string>* log_;
};

// Runs windows against the simulated host with a cursor the tests place by hand. Windows are
// locals of the tests, so they are gone before the fixture's gui_, mouse_ and probe storage that
// they point to.
class WindowTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // The font stays null here; the tests that expect a title, or its absence, set it first.
        gui_ = {nullptr, nullptr, nullptr, &mouse_};
    }
    std::unique_ptr<GUIWindow> MakeWindow(float x, float y, float width, float height, const char* title = nullptr,
                                          int align = 1) {
        // Both locals end with this call, so the window has to take their values and not keep the
        // pointers.
        RwV2D position{x, y}, size{width, height};
        return std::make_unique<GUIWindow>(&gui_, &position, &size, reinterpret_cast<const unsigned char*>(title),
                                           align);
    }
    // A probe in storage of the fixture's: destroying the window destroys the
    // element, and the storage outlives both.
    ProbeElement& AddProbe(GUIWindow& window, const char* name, std::vector<std::string>* log) {
        // Each probe gets its own heap block, so growing the vector never moves a probe whose
        // address is already linked into a window's chain.
        storage_.push_back(std::make_unique<ProbeStorage>());
        // Placement new leaves the destructor call to the window. A window that freed the element
        // as well would release memory that storage_ still owns.
        auto* probe = ::new (storage_.back()->bytes) ProbeElement(name, log);
        window.AddElement(probe);
        return *probe;
    }
    // One frame: the button as given, the cursor at (cx, cy), then Process.
    void Click(GUIWindow& window, float cx, float cy, bool held) {
        // Set before the frame runs, since the window looks at them inside it. A press is the
        // change from up to held between two frames, so calling twice with held true continues the
        // first press and doesn't start another.
        hostsim::SetMouseButton(0, held);
        mouse_.x = cx;
        mouse_.y = cy;
        RunFrame([&] { window.Process(); });
    }
    struct ProbeStorage {
        // Plain bytes with the probe's size and alignment: freeing them runs no probe destructor,
        // so a probe is not destroyed a second time.
        alignas(ProbeElement) unsigned char bytes[sizeof(ProbeElement)];
    };
    std::vector<std::unique_ptr<ProbeStorage>> storage_;
    GUIMouse mouse_;
    GUIFont font_ = MakeFont(16, 8);
    GUIStruct gui_{};
};

// One expected quad: its edges in pixels and the u at its left and right edge. A null texture
// means a plain black quad, and uLeft greater than uRight means the image is flipped.
struct Piece {
    const char* texture;
    float left, top, right, bottom, uLeft, uRight;
};

TEST_F(WindowTest, FrameIsNineQuadsAroundTheClientArea) {
    const TextureNames textures({"window_up_bar", "window_down_bar", "window_side_bar"});
    auto window = MakeWindow(100, 200, 300, 150);
    const auto& drawn = RunFrame([&] { window->Render(); });
    ASSERT_EQ(drawn.size(), 9u);
    // X 100, Y 200, W 300, H 150, title bar 50, frame 8 on a 1024 x 1024 screen.
    const Piece pieces[9] = {
        {nullptr, 100, 200, 400, 350, 0, 0},
        {"window_up_bar", 92, 150, 100, 200, 0, 0.25f},
        {"window_up_bar", 100, 150, 400, 200, 0.25f, 0.75f},
        {"window_up_bar", 400, 150, 408, 200, 0.75f, 1},
        {"window_side_bar", 92, 200, 100, 350, 0, 0.5f},
        {"window_side_bar", 400, 200, 408, 350, 0.5f, 0},
        {"window_down_bar", 92, 350, 100, 358, 0, 0.25f},
        {"window_down_bar", 100, 350, 400, 358, 0.25f, 0.75f},
        {"window_down_bar", 400, 350, 408, 358, 0.75f, 1},
    };
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(testing::Message() << "quad " << i + 1);
        const Piece& p = pieces[i];
        const bool textured = p.texture != nullptr;
        const DrawVertex* v = drawn[i].vertices;
        // Quad 6 is mirrored: it starts at its top-right corner and runs anticlockwise.
        const bool mirrored = i == 5;
        // Corners run clockwise from the top left: 0 top left, 1 top right, 2 bottom right, 3
        // bottom left.
        const float xs[4] = {p.left, p.right, p.right, p.left};
        const float us[4] = {p.uLeft, p.uRight, p.uRight, p.uLeft};
        const float ys[4] = {p.top, p.top, p.bottom, p.bottom};
        const float vs[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) {
            // Swaps left and right for the mirrored quad. Its vertex 1 is corner 1, at x 408 with
            // u 0, and its vertex 2 is corner 0, at x 400 with u 0.5.
            const int corner = mirrored ? (k == 0 ? 1 : k == 1 ? 0 : k == 2 ? 3 : 2) : k;
            EXPECT_FLOAT_EQ(v[k].x, xs[corner]) << "vertex " << k + 1;
            EXPECT_FLOAT_EQ(v[k].y, ys[corner]) << "vertex " << k + 1;
            EXPECT_EQ(v[k].u, textured ? us[corner] : 0) << "vertex " << k + 1;
            EXPECT_EQ(v[k].v, textured ? vs[corner] : 0) << "vertex " << k + 1;
            EXPECT_EQ(Colour(v[k]), textured ? (std::vector<int>{255, 255, 255, 255})
                                               : (std::vector<int>{0, 0, 0, 255}));
        }
        EXPECT_EQ(drawn[i].texture.As<HostTexture>(), textured ? TextureNames::Of(p.texture) : nullptr);
    }
}

TEST_F(WindowTest, ClientAreaScalesXByWidthAndSizeByHeight) {
    SetScreen(1280, 1024);
    auto window = MakeWindow(100, 200, 300, 150);
    const auto& drawn = RunFrame([&] { window->Render(); });
    ASSERT_EQ(drawn.size(), 9u);
    // x is a position, 100 * 1280 / 1024 = 125, but the width is a length and scales by the
    // height, 300 * 1024 / 1024 = 300. The right edge is therefore 425; scaling the width like x
    // would give 500.
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].x, 125);
    EXPECT_FLOAT_EQ(drawn[0].vertices[1].x, 425);
    EXPECT_FLOAT_EQ(drawn[1].vertices[0].x, 117);  // the frame is 8 pixels either way
}

TEST_F(WindowTest, TitleIsWhiteCentredInTheBarAndAligned) {
    gui_.font = &font_;
    // "AB" at size 25: 2 * 16 * 0.8 * 25 / 32 = 20 pixels wide.
    const struct {
        int align;
        float firstX;
    } cases[] = {{0, 100}, {1, 240}, {2, 380}};
    // The text starts at 100 on the left, at 100 + (300 - 20) / 2 = 240 centred and at 400 - 20 =
    // 380 on the right. The bar spans y 150 to 200, so text 25 high centred in it runs from 162.5
    // to 187.5. The two glyphs follow the nine frame quads.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        auto window = MakeWindow(100, 200, 300, 150, "AB", c.align);
        const auto& drawn = RunFrame([&] { window->Render(); });
        ASSERT_EQ(drawn.size(), 11u);
        EXPECT_FLOAT_EQ(drawn[9].vertices[0].x, c.firstX);
        EXPECT_FLOAT_EQ(drawn[9].vertices[0].y, 162.5f);
        EXPECT_FLOAT_EQ(drawn[9].vertices[2].y, 187.5f);
        EXPECT_EQ(Colour(drawn[10].vertices[0]), (std::vector<int>{255, 255, 255, 255}));
    }
}

TEST_F(WindowTest, NoTitleForOtherAlignmentsOrANullTitle) {
    // With a font in place, only the alignment or the null title can be what keeps the glyphs
    // away.
    gui_.font = &font_;
    auto unaligned = MakeWindow(100, 200, 300, 150, "AB", 3);
    EXPECT_EQ(RunFrame([&] { unaligned->Render(); }).size(), 9u);
    auto negative = MakeWindow(100, 200, 300, 150, "AB", -1);
    EXPECT_EQ(RunFrame([&] { negative->Render(); }).size(), 9u);
    auto untitled = MakeWindow(100, 200, 300, 150, nullptr, 1);
    EXPECT_EQ(untitled->title, nullptr);
    EXPECT_EQ(RunFrame([&] { untitled->Render(); }).size(), 9u);
}

TEST_F(WindowTest, ConstructorCopiesTheTitle) {
    char text[] = "Load";
    RwV2D position{1, 2}, size{3, 4};
    GUIWindow window(&gui_, &position, &size, reinterpret_cast<unsigned char*>(text), 2);
    // Changing the caller's buffer afterwards tells a copied title from a kept pointer.
    text[0] = 'X';
    EXPECT_STREQ(window.title, "Load");
    EXPECT_EQ(window.x, 1);
    EXPECT_EQ(window.y, 2);
    EXPECT_EQ(window.width, 3);
    EXPECT_EQ(window.height, 4);
    EXPECT_EQ(window.titleAlign, 2);
    EXPECT_EQ(window.renderState, 1);
    EXPECT_EQ(window.processState, 1);
    EXPECT_EQ(window.dragging, 0);
    EXPECT_EQ(window.gui, &gui_);
    EXPECT_EQ(window.prev, nullptr);
    EXPECT_EQ(window.next, nullptr);
    EXPECT_EQ(window.firstElement, nullptr);
}

TEST_F(WindowTest, TitleBarDragMovesTheWindowUntilRelease) {
    auto window = MakeWindow(100, 200, 300, 150);
    // x 95 is left of the client area but still within the 8 wide frame margin. The offsets are
    // cursor minus window, 95 - 100 and 160 - 200, and each later frame subtracts them from the
    // cursor: 105 + 5 = 110 and 140 + 40 = 180.
    Click(*window, 95, 160, true);
    EXPECT_EQ(window->dragging, 1);
    EXPECT_EQ(window->dragOffsetX, -5);
    EXPECT_EQ(window->dragOffsetY, -40);
    Click(*window, 105, 140, true);
    EXPECT_EQ(window->x, 110);
    EXPECT_EQ(window->y, 180);
    Click(*window, 500, 700, false);  // released: the drag ends where it was
    EXPECT_EQ(window->dragging, 0);
    EXPECT_EQ(window->x, 110);
    EXPECT_EQ(window->y, 180);
    Click(*window, 600, 800, false);
    EXPECT_EQ(window->x, 110);
}

TEST_F(WindowTest, DragFollowsTheCursorOffTheScreen) {
    auto window = MakeWindow(100, 200, 300, 150);
    Click(*window, 200, 190, true);
    // The offsets are 100 and -10, so the cursor at 0, 0 puts the window at -100, 10: the position
    // isn't clamped to the screen.
    Click(*window, 0, 0, true);
    EXPECT_EQ(window->x, -100);
    EXPECT_EQ(window->y, 10);
}

TEST_F(WindowTest, DragStartsOnlyOnAPressInTheTitleBarRegion) {
    SetScreen(1280, 1024);
    // x 100, width 300 = 240 layout x units; the margin of 8 is not converted.
    const struct {
        float cx, cy;
        bool starts;
    } cases[] = {
        {200, 150, true},  {200, 200, false},    {200, 149.9f, false}, {92, 160, true},
        {91.9f, 160, false}, {347.9f, 160, true}, {348, 160, false},    {92.5f, 199.9f, true},
    };
    // The region runs from 100 - 8 = 92 to 100 + 240 + 8 = 348 across and from 150 to 200 down.
    // The left and top edges belong to it, the right and bottom ones don't.
    for (const auto& c : cases) {
        auto window = MakeWindow(100, 200, 300, 150);
        // The button is still down from the case before, so it's released for a frame first;
        // otherwise the next call would be no new press and no case after the first could start a
        // drag.
        Click(*window, c.cx, c.cy, false);
        Click(*window, c.cx, c.cy, true);
        EXPECT_EQ(window->dragging, c.starts ? 1 : 0) << c.cx << ", " << c.cy;
    }
}

TEST_F(WindowTest, ButtonAlreadyHeldStartsNoDrag) {
    auto window = MakeWindow(100, 200, 300, 150);
    // This press lands well below the bar, which spans y 150 to 200. Sliding onto the bar with the
    // button down must not grab the window.
    Click(*window, 500, 500, true);
    Click(*window, 200, 170, true);  // held, but not pressed in this frame
    EXPECT_EQ(window->dragging, 0);
}

TEST_F(WindowTest, ElementsAreCalledInChainOrderWithAbsolutePositions) {
    SetScreen(1280, 1024);
    std::vector<std::string> log;
    auto window = MakeWindow(100, 200, 300, 150);
    ProbeElement& first = AddProbe(*window, "first", &log);
    first.x = 40;
    first.y = 10;
    ProbeElement& second = AddProbe(*window, "second", &log);
    ProbeElement& third = AddProbe(*window, "third", &log);
    // Elements are appended at the tail: the window holds the head, and prev and next link the
    // rest in the order they were added.
    EXPECT_EQ(window->firstElement, &first);
    EXPECT_EQ(first.prev, nullptr);
    EXPECT_EQ(first.next, &second);
    EXPECT_EQ(second.prev, &first);
    EXPECT_EQ(second.next, &third);
    EXPECT_EQ(third.prev, &second);
    EXPECT_EQ(third.next, nullptr);
    for (const GUIElement* e : {&first, &second, &third}) EXPECT_EQ(e->parent, window.get());
    EXPECT_EQ(first.GetLastElement(), &third);
    EXPECT_EQ(third.GetLastElement(), &third);

    const auto& drawn = RunFrame([&] {
        window->Process();
        window->Render();
    });
    // The probes queue nothing themselves, so only the window's own nine quads are there.
    EXPECT_EQ(drawn.size(), 9u);
    EXPECT_EQ(log, (std::vector<std::string>{"Process first", "Process second", "Process third", "Render first",
                                             "Render second", "Render third"}));
    // The element's x offset is a length: 40 * 1024 / 1280 = 32 x units, added to 100. The y
    // offset is added as it is, 200 + 10.
    EXPECT_FLOAT_EQ(first.processAt.x, 132);  // 100 + 40 height units as x units
    EXPECT_FLOAT_EQ(first.processAt.y, 210);
    EXPECT_FLOAT_EQ(first.renderAt.x, 132);
    EXPECT_FLOAT_EQ(first.renderAt.y, 210);
    // The window puts the relative position back after its calls; otherwise the offset would grow
    // with each frame.
    EXPECT_EQ(first.x, 40);
    EXPECT_EQ(first.y, 10);
    EXPECT_FLOAT_EQ(second.processAt.x, 100);
}

TEST_F(WindowTest, PressThatStartsADragReachesTheElementsAtTheNewPosition) {
    std::vector<std::string> log;
    auto window = MakeWindow(100, 200, 300, 150);
    ProbeElement& probe = AddProbe(*window, "probe", &log);
    Click(*window, 200, 170, true);
    EXPECT_EQ(log, (std::vector<std::string>{"Process probe"}));
    // The press left offsets of 100 and -30, so the window moves to 110, 190. A probe called
    // before the move would still have seen 100, 200.
    Click(*window, 210, 160, true);
    EXPECT_FLOAT_EQ(probe.processAt.x, 110);  // moved in this frame before the elements run
    EXPECT_FLOAT_EQ(probe.processAt.y, 190);
}

TEST_F(WindowTest, HiddenWindowDoesNothingAndInactiveWindowOnlyDraws) {
    std::vector<std::string> log;
    auto window = MakeWindow(100, 200, 300, 150);
    AddProbe(*window, "probe", &log);

    window->SetRenderState(false);
    auto frame = [&] {
        return RunFrame([&] {
                   window->Process();
                   window->Render();
               }).size();
    };
    // One frame with the button up makes the next one a real press, at a point inside the title
    // bar, so only the hidden state can be what stops the drag.
    hostsim::SetMouseButton(0, false);
    frame();
    hostsim::SetMouseButton(0, true);
    mouse_.x = 200;
    mouse_.y = 170;
    EXPECT_EQ(frame(), 0u);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(window->dragging, 0);

    window->SetRenderState(true);
    window->processState = 0;
    // Released and pressed again for the same reason, with the cursor still on the title bar. This
    // frame draws the probe too, hence the log is cleared after it.
    hostsim::SetMouseButton(0, false);
    frame();
    log.clear();
    hostsim::SetMouseButton(0, true);
    EXPECT_EQ(frame(), 9u);
    EXPECT_EQ(log, (std::vector<std::string>{"Render probe"}));
    EXPECT_EQ(window->dragging, 0);
}

TEST_F(WindowTest, DestructorDestroysTheElementsInChainOrderKeepingTheirStorage) {
    std::vector<std::string> log;
    {
        auto window = MakeWindow(100, 200, 300, 150, "Title");
        AddProbe(*window, "a", &log);
        AddProbe(*window, "b", &log);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"~a", "~b"}));
    ASSERT_EQ(storage_.size(), 2u);  // still ours to free
}

TEST(ElementTest, BaseElementIsUnlinkedAndDoesNothing) {
    // There is no fixture here to set up the host, so the test starts a fresh one; the empty draw
    // queue at the end then speaks for this element alone.
    hostsim::NewHost();
    GUIElement element;
    EXPECT_EQ(element.prev, nullptr);
    EXPECT_EQ(element.next, nullptr);
    EXPECT_EQ(element.GetLastElement(), &element);
    element.SetRenderState(true);
    EXPECT_EQ(element.renderState, 1);
    element.SetRenderState(false);
    EXPECT_EQ(element.renderState, 0);
    element.Process();
    element.Render();
    EXPECT_EQ(hostsim::Table().DrawQueue->count, 0);
}

}  // namespace

// The widgets in their states, drawn with our game files and rendered headless
// as the hook library's renderer would show them; each brought into its state
// through Process with the simulated host's mouse and keys.
#include <filesystem>
#include <functional>
#include <vector>

#include "golden.h"
#include "hostsim/render/renderer.h"
#include "toolkit/core/game_directory.h"
#include "toolkit_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kShotWidth = 1024, kShotHeight = 768;

class WidgetPicture : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        SetScreen(kShotWidth, kShotHeight);
        // The game directory is current while the game loads us.
        previous_ = fs::current_path();
        fs::current_path(PX_GAME_TREE);
        TakeGameDirectory();
        // The toolkit context as the plug-in fills it.
        const HostTable& host = hostsim::Table();
        gui_.txd = host.HostTxdGet(LoadTxdSlot("Pelorix", "MODELS\\pelorix.txd"));
        gui_.texture = host.HostTextureFind(gui_.txd, "gui");
        gui_.font = LoadFont("px_font");
        mouse_.Reset(&gui_);
        gui_.mouse = &mouse_;
        ASSERT_NE(gui_.texture, nullptr);
        ASSERT_NE(gui_.font->texture, nullptr);
    }
    void TearDown() override {
        UnloadFont(gui_.font);
        fs::current_path(previous_);
        TakeGameDirectory();
        ToolkitTest::TearDown();
    }
    // One frame with the cursor at (mx, my) and the left button as given.
    void Input(float mx, float my, bool held, const std::function<void()>& process) {
        mouse_.x = mx;
        mouse_.y = my;
        hostsim::SetMouseButton(0, held);
        RunFrame(process);
    }
    // A key pressed in one frame and released in the next.
    void Key(int key, const std::function<void()>& process) {
        hostsim::SetKey(key, true);
        RunFrame(process);
        hostsim::SetKey(key, false);
        RunFrame(process);
    }
    // The last frame: the game picture behind, then the drawing, then the cursor.
    hostsim::Picture Picture(const std::function<void()>& render) {
        RunFrame([&] {
            DrawFilledRect(0, 0, kShotWidth, kShotHeight, 92, 104, 98, 255);
            render();
            mouse_.Render();
        });
        return hostsim::RenderLastFrame();
    }
    fs::path previous_;
    GUIMouse mouse_;
    GUIStruct gui_{};
};

// The part of a picture where the widgets are, so that a small piece out of
// place (a check mark, the scroller's image, one row's colour) weighs enough in
// the comparison.
hostsim::Picture Crop(const hostsim::Picture& picture, int left, int top, int right, int bottom) {
    hostsim::Picture part;
    part.width = right - left;
    part.height = bottom - top;
    for (int y = top; y < bottom; ++y) {
        const uint8_t* row = picture.At(left, y);
        part.rgba.insert(part.rgba.end(), row, row + static_cast<size_t>(part.width) * 4);
    }
    return part;
}

TEST_F(WidgetPicture, ButtonsNormalHoveredPressed) {
    GUIButton normal(&gui_, 250, 380, 40, 120, "Play", 25, "Camera", 22, nullptr, nullptr);
    GUIButton hovered(&gui_, 512, 380, 40, 120, "Stop", 25, nullptr, 0, nullptr, nullptr);
    GUIButton pressed(&gui_, 774, 380, 40, 120, "Back", 25, nullptr, 0, nullptr, nullptr);
    const auto all = [&] {
        normal.Process();
        hovered.Process();
        pressed.Process();
    };
    Input(774, 380, false, all);
    Input(774, 380, true, all);  // held on "Back": red
    ASSERT_EQ(pressed.pressed, 1);
    // The cursor on "Stop" with the button up; "Back" is not processed again and stays red.
    Input(512, 385, false, [&] {
        normal.Process();
        hovered.Process();
    });
    EXPECT_EQ(hovered.color.a, 255);
    EXPECT_EQ(normal.color.a, 100);
    const auto picture = Picture([&] {
        normal.Render();
        hovered.Render();
        pressed.Render();
    });
    EXPECT_TRUE(MatchesGolden(Crop(picture, 150, 230, 880, 320), "widget_buttons"));
}

TEST_F(WidgetPicture, SliderWithTheValueFieldOpen) {
    float speed = 12.5f, zoom = 30;
    GUISlider shown(&gui_, "Camera Speed", 25, 512, 250, 0, 50, &speed);
    GUISlider editing(&gui_, "Zoom Speed", 25, 512, 480, 0, 100, &zoom);
    const auto both = [&] {
        shown.Process();
        editing.Process();
    };
    Input(300, 700, false, both);
    // The upper knob dragged 80 to the right.
    const float knob = shown.x + shown.knobOffset + 80;
    Input(knob - 80, 250, true, both);
    Input(knob, 250, true, both);
    Input(knob, 250, false, both);
    Input(512, 505, true, both);  // a press on the lower value: its field opens with "30"
    Input(512, 505, false, both);
    ASSERT_NE(editing.valueField, nullptr);
    Key(0x08, both);
    Key(0x37, both);
    Key(0xBE, both);
    Key(0x35, both);
    ASSERT_STREQ(editing.valueField->GetText(), "37.5");
    // The cursor resting on the upper knob's right end lights it.
    Input(knob + 10, 242, false, both);
    EXPECT_EQ(shown.color.a, 255);
    const auto picture = Picture([&] {
        shown.Render();
        editing.Render();
    });
    EXPECT_TRUE(MatchesGolden(Crop(picture, 400, 150, 620, 400), "widget_slider"));
}

TEST_F(WidgetPicture, ListWithAScrollBarAndASelectedRow) {
    RwV2D position{330, 250}, size{260, 260};
    GUIWindow window(&gui_, &position, &size, reinterpret_cast<const unsigned char*>("Animation Files"), 1);
    RwV2D listAt{130, 120};
    GUIList list(&gui_, &listAt, 240, 10, 20, nullptr, 0);
    window.AddElement(&list);
    const char* files[] = {"orbit.pxr",  "dolly_zoom.pxr", "crane_up.pxr", "flyby.pxr",    "bridge.pxr",
                           "spiral.pxr", "harbour.pxr",    "night_run.pxr", "tunnel.pxr",  "rooftops.pxr",
                           "coast.pxr",  "market.pxr",     "stadium.pxr",  "sunset.pxr"};
    for (const char* file : files) list.AddRow(file);

    const auto process = [&] { window.Process(); };
    Input(100, 100, false, process);
    // The down button held for three steps: rows 3 to 12 shown.
    const float barX = 330 + (130 + 120 - 10) * 0.75f;  // inside the scroll bar
    uint32_t time = 1000;
    for (int step = 0; step < 3; ++step, time += 150) {
        *hostsim::Table().HostTimeMs = time;
        Input(barX, 250 + 120 + 100 - 5, true, process);
    }
    Input(barX, 600, false, process);
    ASSERT_EQ(list.scroll, 3);
    // The fifth row shown selected.
    Input(400, 250 + 120 - 100 + 4 * 20 + 10, true, process);
    Input(400, 250 + 120 - 100 + 4 * 20 + 10, false, process);
    ASSERT_EQ(list.selected, 7);
    const auto picture = Picture([&] { window.Render(); });
    EXPECT_TRUE(MatchesGolden(Crop(picture, 320, 145, 540, 395), "widget_list"));
    window.firstElement = nullptr;  // the list is the test's, destroyed on its own
}

TEST_F(WidgetPicture, CheckBoxesBothWays) {
    RwV2D a{300, 300}, b{600, 300}, c{300, 480};
    GUICheck above(&gui_, &a, 50, true, "Attach Rotation", 25, 1);
    GUICheck right(&gui_, &b, 50, false, "Mouse Look", 25, 2);
    GUICheck left(&gui_, &c, 70, false, "Shake", 25, 0);
    const auto all = [&] {
        above.Process();
        right.Process();
        left.Process();
    };
    Input(100, 100, false, all);
    Input(300, 480, true, all);  // "Shake" flipped on
    Input(300, 480, false, all);
    Input(300, 300, true, all);  // "Attach Rotation" flipped off
    Input(700, 650, false, all);
    ASSERT_EQ(above.checked, 0);
    ASSERT_EQ(left.checked, 1);
    ASSERT_EQ(right.checked, 0);
    // One more box, checked, without a text.
    RwV2D d{600, 480};
    GUICheck on(&gui_, &d, 70, true, nullptr, 0, 0);
    const auto picture = Picture([&] {
        above.Render();
        right.Render();
        left.Render();
        on.Render();
    });
    EXPECT_TRUE(MatchesGolden(Crop(picture, 200, 180, 740, 400), "widget_checks"));
}

// Text beyond ASCII is Windows-1252, as file names come: every character of
// 0x80 to 0xFF with px_font's glyphs and widths (0xE0..0xFF from its second
// texture), and words in it; then the host's font, which draws 0xF0..0xFF as
// plain letters. (Its 0xE0..0xEF are left out here: their grid cells run
// past the texture's edge, which the game's renderer wraps and SDL's refuses.)
TEST_F(WidgetPicture, TextInWindows1252) {
    GUIFont* standard = LoadFont("STANDARD");
    std::string rows[4];
    for (int row = 0; row < 4; ++row)
        for (int ch = 0x80 + row * 32; ch < 0xA0 + row * 32; ++ch) rows[row] += static_cast<char>(ch);
    const char* words = "Caf\xE9 cr\xE8me, Stra\xDF" "e, \xC6r\xF8sk\xF8" "bing, Se\xF1or, sm\xF6rg\xE5sbord, "
                        "\xFEorn, \x80 12, \x93quoted\x94 \x96 \xBD";
    const auto picture = Picture([&] {
        DrawFilledRect(20, 40, 1004, 560, 28, 31, 38, 255);
        for (int row = 0; row < 4; ++row) DrawString(rows[row].c_str(), gui_.font, 40, 90 + row * 70, 40, 255, 255, 255, 255, 0);
        DrawString(words, gui_.font, 40, 380, 32, 255, 230, 160, 255, 0);
        DrawString("Se\xF1or, \xD8re \xF8l, sm\xF6rg \xFEorn, \xBD \xF7 2", standard, 40, 460, 32, 255, 255, 255, 255, 0);
        DrawString("\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF", standard, 40, 520, 32, 255,
                   255, 255, 255, 0);
    });
    UnloadFont(standard);
    EXPECT_TRUE(MatchesGolden(Crop(picture, 20, 40, 1004, 560), "text_windows_1252"));
}

}  // namespace

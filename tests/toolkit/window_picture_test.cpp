// A window with its title, drawn with our game files and rendered headless as
// the hook library's renderer would show it.
#include <filesystem>

#include "golden.h"
#include "hostsim/render/renderer.h"
#include "toolkit/core/game_directory.h"
#include "toolkit_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1024, kHeight = 768;

class WindowPicture : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        SetScreen(kWidth, kHeight);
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
    }
    void TearDown() override {
        UnloadFont(gui_.font);
        fs::current_path(previous_);
        TakeGameDirectory();
        ToolkitTest::TearDown();
    }
    fs::path previous_;
    GUIMouse mouse_;
    GUIStruct gui_{};
};

TEST_F(WindowPicture, WindowWithTitleAndCursor) {
    ASSERT_NE(gui_.texture, nullptr);
    ASSERT_NE(gui_.font->texture, nullptr);
    RwV2D position{330, 330}, size{400, 220};
    GUIWindow window(&gui_, &position, &size, reinterpret_cast<const unsigned char*>("Animation Control"), 1);
    mouse_.x = 560;
    mouse_.y = 450;

    RunFrame([] {});  // the mouse records settle
    RunFrame([&] {
        DrawFilledRect(0, 0, kWidth, kHeight, 92, 104, 98, 255);  // the game picture behind
        window.Process();
        window.Render();
        DrawString("Track 1 of orbit.pxr", gui_.font, 340, 460, 30, 255, 220, 120, 255, 0);
        mouse_.Render();
    });
    ASSERT_EQ(hostsim::LastFrameCommands().size(), 1u + 9 + 16 + 17 + 1);

    // Mostly flat colour: a tighter share than the default, so that a title or
    // frame piece out of place shows.
    EXPECT_TRUE(MatchesGolden(hostsim::RenderLastFrame(), "toolkit_window", {16, 0.0005}));
}

}  // namespace

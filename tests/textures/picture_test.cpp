// Golden pictures of our game files as the host's renderer shows them: every
// toolkit texture and atlas piece, put together the way the widgets use them,
// with the logo; and lines of text in px_font and the host's standard font.
#include <gtest/gtest.h>

#include "golden.h"
#include "hostsim/render/renderer.h"
#include "panels/logo_image.h"
#include "scene.h"

namespace {

using scene::Fill;
using scene::Quad;
using scene::Rgba;

constexpr int kWidth = 1024, kHeight = 768;
constexpr Rgba kGame = {92, 104, 98, 255};  // a stand-in for the game picture behind
constexpr float kAtlas = 1024.0f;

class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        hostsim::HostConfig config;
        config.screenWidth = kWidth;
        config.screenHeight = kHeight;
        hostsim::NewHost(config);
        gui_ = scene::LoadTxd("Pelorix", std::string(PX_GAME_TREE) + "/MODELS/pelorix.txd");
        atlas_ = scene::Find(gui_, "gui");
        font_ = scene::LoadFont(PX_GAME_TREE, "px_font");
    }
    // What the queue holds now, drawn as one frame.
    hostsim::Picture Render() {
        const DrawQueueRoot& root = *hostsim::Table().DrawQueue;
        return hostsim::RenderCommands(root.commands.As<DrawCommand>(), root.count, kWidth, kHeight);
    }
    const HostTexture* Named(const char* name) { return scene::Find(gui_, name); }

    // The button bar from its three atlas pieces, centred at (x, y).
    void Button(float x, float y, float w, float h, Rgba c) {
        const float cap = h * 0.39622f;
        Quad(atlas_, x - w / 2 - cap, y - h / 2, x - w / 2, y + h / 2, 0, 0, 42 / kAtlas, 106 / kAtlas, c);
        Quad(atlas_, x - w / 2, y - h / 2, x + w / 2, y + h / 2, 42 / kAtlas, 0, 226 / kAtlas, 106 / kAtlas, c);
        Quad(atlas_, x + w / 2, y - h / 2, x + w / 2 + cap, y + h / 2, 226 / kAtlas, 0, 268 / kAtlas, 106 / kAtlas, c);
    }
    // A window's nine frame quads around a client area.
    void Window(float X, float Y, float W, float H, const char* title) {
        const float T = 37.5f, B = 6;
        const HostTexture *up = Named("window_up_bar"), *down = Named("window_down_bar"),
                          *side = Named("window_side_bar");
        Fill(X, Y, X + W, Y + H, {0, 0, 0, 255});
        Quad(up, X - B, Y - T, X, Y, 0, 0, 0.25f, 1);
        Quad(up, X, Y - T, X + W, Y, 0.25f, 0, 0.75f, 1);
        Quad(up, X + W, Y - T, X + W + B, Y, 0.75f, 0, 1, 1);
        Quad(side, X - B, Y, X, Y + H, 0, 0, 0.5f, 1);
        Quad(side, X + W, Y, X + W + B, Y + H, 0.5f, 0, 0, 1);  // mirrored: u 0 on the outer edge
        Quad(down, X - B, Y + H, X, Y + H + B, 0, 0, 0.25f, 1);
        Quad(down, X, Y + H, X + W, Y + H + B, 0.25f, 0, 0.75f, 1);
        Quad(down, X + W, Y + H, X + W + B, Y + H + B, 0.75f, 0, 1, 1);
        scene::Text(font_, title, X + 8, Y - T / 2, 18.75f);
    }
    // A list box with its frame, two rows, the second selected, and a scroll bar.
    void List(float l, float t, float r, float b) {
        const float B = 3.75f, SB = 15;
        const HostTexture *corners = Named("list_corners"), *hor = Named("list_horisontal_borders"),
                          *ver = Named("list_vertical_borders");
        Fill(l, t, r, b, {0, 0, 0, 255});
        Quad(corners, l - B, t - B, l, t, 0, 0, 0.5f, 0.5f);
        Quad(corners, r, t - B, r + B, t, 0.5f, 0, 1, 0.5f);
        Quad(corners, l - B, b, l, b + B, 0, 0.5f, 0.5f, 1);
        Quad(corners, r, b, r + B, b + B, 0.5f, 0.5f, 1, 1);
        Quad(ver, l - B, t, l, b, 0, 0, 0.5f, 1);
        Quad(ver, r, t, r + B, b, 0.5f, 0, 1, 1);
        Quad(hor, l, t - B, r, t, 0, 0, 1, 0.5f);
        Quad(hor, l, b, r, b + B, 0, 0.5f, 1, 1);
        Fill(l, t + 15, r, t + 30, scene::kWhite);
        scene::Text(font_, "orbit.pxr", l, t + 7.5f, 15);
        scene::Text(font_, "dolly_zoom.pxr", l, t + 22.5f, 15, {0, 0, 0, 255});
        Fill(r - SB, t, r, b, {0, 0, 0, 255});
        Quad(Named("scroll_buttons"), r - SB, t, r, t + SB, 0, 0, 1, 0.25f);
        Quad(Named("scroll_buttons"), r - SB, b - SB, r, b, 0, 0.75f, 1, 1);  // down, pressed
        Quad(Named("scroller"), r - SB, t + 30, r, t + 52.5f, 0, 0, 0.5f, 1);
        Quad(Named("scroller"), r + 12, t + 20, r + 12 + SB, t + 42.5f, 0.5f, 0, 1, 1);  // dragged, aside
    }

    HostTxd* gui_ = nullptr;
    const HostTexture* atlas_ = nullptr;
    scene::Font font_;
};

// The logo, read from the plug-in's embedded image through the image-source switch.
const HostTexture* LogoTexture() {
    const HostTable& h = hostsim::Table();
    hostsim::SetImageSourceByte(kImageSourceMemory);
    const HostImageMemorySource source{kLogoImage, 0x200000};
    HostImage* image = h.HostBmpImageRead(&source);
    int width = 0, height = 0, depth = 0, format = 0;
    h.HostImageFindRasterFormat(image, 4, &width, &height, &depth, &format);
    HostRaster* raster = h.HostRasterCreate(width, height, depth, format);
    h.HostRasterSetFromImage(raster, image);
    h.HostImageDestroy(image);
    hostsim::SetImageSourceByte(kImageSourceFile);
    return h.HostTextureCreate(raster);
}

TEST_F(Pictures, ToolkitTexturesAndAtlasPieces) {
    ASSERT_NE(atlas_, nullptr);
    Fill(0, 0, kWidth, kHeight, kGame);

    // A window with the widgets' pieces, as the toolkit puts them together.
    Window(60, 80, 420, 300, "Animation Control");
    Button(160, 130, 41.25f, 22.5f, scene::kWhite);
    scene::Text(font_, "Play", 143, 130, 18.75f);
    Button(270, 130, 41.25f, 22.5f, {255, 0, 0, 255});  // held down
    scene::Text(font_, "Stop", 252, 130, 18.75f, {255, 0, 0, 255});
    Button(380, 130, 41.25f, 22.5f, {255, 255, 255, 100});  // not hovered
    scene::Text(font_, "Back", 362, 130, 18.75f, {255, 255, 255, 100});
    const float track = 172.5f;
    Quad(atlas_, 270 - track / 2, 200 - 3.75f, 270 + track / 2, 200 + 3.75f, 0, 0.6f, 0.538f, 0.61f);
    Button(300, 200, 15, 15, {255, 0, 0, 255});  // the knob, dragged
    Quad(atlas_, 110, 250, 340, 272, 26 / kAtlas, 532 / kAtlas, 482 / kAtlas, 578 / kAtlas);
    scene::Text(font_, "0.25", 120, 261, 18.75f, {0, 0, 0, 255});
    Quad(Named("check_true"), 380, 250, 398.75f, 268.75f);
    Quad(Named("check_false"), 420, 250, 438.75f, 268.75f);
    List(110, 300, 300, 365);

    // Every named texture on its own, larger, over black and over the game.
    const char* names[] = {"window_up_bar", "window_down_bar", "window_side_bar", "list_corners",
                           "list_horisontal_borders", "list_vertical_borders", "scroll_buttons", "scroller",
                           "check_true", "check_false"};
    for (int i = 0; i < 10; ++i) {
        const float x = 540 + (i % 5) * 92.0f, y = 60 + (i / 5) * 110.0f;
        Fill(x, y, x + 40, y + 80, {0, 0, 0, 255});
        Quad(Named(names[i]), x, y, x + 80, y + 80);
    }
    // The atlas pieces at the atlas's own scale, and the cursor.
    Quad(atlas_, 540, 300, 540 + 268, 300 + 106, 0, 0, 268 / kAtlas, 106 / kAtlas);
    Quad(atlas_, 540, 420, 540 + 456, 420 + 46, 26 / kAtlas, 532 / kAtlas, 482 / kAtlas, 578 / kAtlas);
    Quad(atlas_, 540, 480, 540 + 460, 480 + 10, 0, 0.6f, 0.538f, 0.61f);
    Quad(atlas_, 840, 300, 904, 364, 0.9375f, 0.9375f, 1, 1);

    Quad(LogoTexture(), 700, 640, 1000, 740);
    Quad(atlas_, 250, 200, 272.5f, 222.5f, 0.9375f, 0.9375f, 1, 1);  // the cursor, last

    EXPECT_TRUE(MatchesGolden(Render(), "toolkit_textures"));
}

TEST_F(Pictures, TextInBothFonts) {
    Fill(0, 0, kWidth, kHeight, {28, 31, 38, 255});
    const char* line = "Camera Speed 12.50 - The quick brown fox jumps over the lazy dog!";
    float y = 30;
    for (float size : {12.0f, 18.75f, 25.0f, 32.0f, 48.0f}) {
        scene::Text(font_, line, 20, y, size);
        y += size + 14;
    }
    scene::Text(font_, "Tinted: red, half alpha, black on white", 20, y, 25, {255, 80, 80, 255});
    Fill(20, y + 20, 520, y + 50, scene::kWhite);
    scene::Text(font_, "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", 24, y + 35, 25, {0, 0, 0, 255});
    scene::Text(font_, "abcdefghijklmnopqrstuvwxyz {}[]()<>#%&@", 20, y + 75, 25, {255, 255, 255, 128});

    // The host's standard font: "font1" of its "fonts" dictionary, its widths from host memory.
    const HostTable& h = hostsim::Table();
    scene::Font standard;
    standard.texture = scene::Find(h.HostTxdGet(h.HostTxdFindSlot("fonts")), "font1");
    ASSERT_NE(standard.texture, nullptr);
    for (int i = 0; i < 96; ++i) standard.widths[i] = static_cast<int8_t>(h.HostFontWidths[i]);
    standard.spaceWidth = static_cast<int8_t>(h.HostFontWidths[208]);
    scene::Text(standard, "The host's standard font: Pelorix 1.0 (font1)", 20, y + 130, 32);

    // The glyph grid itself, the lower part of the texture.
    Quad(font_.texture, 600, 420, 1000, 740);
    EXPECT_TRUE(MatchesGolden(Render(), "px_font_text"));
}

}  // namespace

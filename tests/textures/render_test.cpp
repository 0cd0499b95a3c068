// The DrawQueue renderer: fans, vertex colours from the stored bytes, queue
// order, source-alpha blending, textures (null: untextured), a background, and
// the live renderer that draws each frame and uploads a texture once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets.h"
#include "hostsim/render/renderer.h"
#include "scene.h"

namespace {

using scene::Fill;
using scene::Quad;

constexpr int kSize = 64;

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        hostsim::HostConfig config;
        config.screenWidth = config.screenHeight = kSize;
        config.hostAssetDirectory = "";
        hostsim::NewHost(config);
    }
    hostsim::Picture Draw(const hostsim::Picture* background = nullptr) {
        const DrawQueueRoot& root = *hostsim::Table().DrawQueue;
        return hostsim::RenderCommands(root.commands.As<DrawCommand>(), root.count, kSize, kSize, background);
    }
    static std::array<int, 4> At(const hostsim::Picture& p, int x, int y) {
        const uint8_t* q = p.At(x, y);
        return {q[0], q[1], q[2], q[3]};
    }
    // A 2 x 2 texture (red, green / blue, white) from a dictionary file.
    const HostTexture* Checker() {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "px_render_test.txd";
        const std::vector<uint8_t> file = assets::WriteTxd(
            {{"checker", 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}}});
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                    static_cast<std::streamsize>(file.size()));
        const HostTexture* t = scene::Find(scene::LoadTxd("checker", path.string()), "checker");
        std::filesystem::remove(path);
        return t;
    }
};

TEST_F(Render, UntexturedQuadTakesItsVertexColour) {
    Fill(8, 8, 40, 24, {200, 100, 50, 255});
    const hostsim::Picture p = Draw();
    ASSERT_EQ(p.width, kSize);
    EXPECT_EQ(At(p, 20, 16), (std::array<int, 4>{200, 100, 50, 255}));
    EXPECT_EQ(At(p, 4, 16), (std::array<int, 4>{0, 0, 0, 255}));   // left of it
    EXPECT_EQ(At(p, 20, 30), (std::array<int, 4>{0, 0, 0, 255}));  // below it
}

// A fan of n vertices is n - 2 triangles around the first: a pentagon is filled
// in its last triangle too.
TEST_F(Render, FanOfFiveVerticesFillsThreeTriangles) {
    const float xs[] = {32, 60, 50, 14, 4}, ys[] = {4, 28, 60, 60, 28};
    for (int i = 0; i < 5; ++i) SetDrawVertex(kDefaultVertices, i + 1, xs[i], ys[i], 0, 3.33f, 0, 255, 0, 255, 0, 0);
    AddDrawCommand(kDefaultVertices, 5, 5, nullptr, 1, 5, 6, 2);
    const hostsim::Picture p = Draw();
    EXPECT_EQ(At(p, 12, 36)[1], 255);  // in the last triangle (0, 3, 4)
    EXPECT_EQ(At(p, 48, 36)[1], 255);  // in the first (0, 1, 2)
    EXPECT_EQ(At(p, 2, 2)[1], 0);
}

TEST_F(Render, LaterCommandsLieOverEarlierAndAlphaBlends) {
    Fill(0, 0, 32, 32, {255, 0, 0, 255});
    Fill(16, 16, 48, 48, {0, 0, 255, 255});
    Fill(0, 40, 64, 64, {255, 255, 255, 128});  // half over black
    const hostsim::Picture p = Draw();
    EXPECT_EQ(At(p, 8, 8)[0], 255);
    EXPECT_EQ(At(p, 24, 24), (std::array<int, 4>{0, 0, 255, 255}));
    const std::array<int, 4> grey = At(p, 4, 50);
    EXPECT_NEAR(grey[0], 128, 2);
    EXPECT_NEAR(grey[2], 128, 2);
    const std::array<int, 4> blueAndWhite = At(p, 24, 44);
    EXPECT_NEAR(blueAndWhite[0], 128, 2);
    EXPECT_NEAR(blueAndWhite[2], 255, 1);
}

TEST_F(Render, TextureIsSampledAndTintedByVertexColour) {
    const HostTexture* checker = Checker();
    ASSERT_NE(checker, nullptr);
    Quad(checker, 0, 0, 32, 32);
    Quad(checker, 32, 32, 64, 64, 0, 0, 1, 1, {255, 0, 0, 255});
    const hostsim::Picture p = Draw();
    EXPECT_EQ(At(p, 2, 2), (std::array<int, 4>{255, 0, 0, 255}));     // top-left texel
    EXPECT_EQ(At(p, 29, 2), (std::array<int, 4>{0, 255, 0, 255}));    // top-right
    EXPECT_EQ(At(p, 2, 29), (std::array<int, 4>{0, 0, 255, 255}));    // bottom-left
    EXPECT_EQ(At(p, 61, 61), (std::array<int, 4>{255, 0, 0, 255}));   // white texel tinted red
    EXPECT_EQ(At(p, 61, 34), (std::array<int, 4>{0, 0, 0, 255}));      // green texel tinted red
}

TEST_F(Render, NullOrUnknownTextureDrawsUntexturedOverTheBackground) {
    hostsim::Picture background{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4, 0)};
    for (size_t i = 0; i < background.rgba.size(); i += 4) background.rgba[i + 1] = background.rgba[i + 3] = 255;
    int bogus = 0;
    Quad(nullptr, 0, 0, 16, 16, 0, 0, 1, 1, {255, 0, 255, 255});
    Quad(reinterpret_cast<const HostTexture*>(&bogus), 16, 0, 32, 16, 0, 0, 1, 1, {255, 255, 0, 255});
    const hostsim::Picture p = Draw(&background);
    EXPECT_EQ(At(p, 8, 8), (std::array<int, 4>{255, 0, 255, 255}));
    EXPECT_EQ(At(p, 24, 8), (std::array<int, 4>{255, 255, 0, 255}));
    EXPECT_EQ(At(p, 40, 40), (std::array<int, 4>{0, 255, 0, 255}));  // the background
}

// Attached, the renderer draws what each frame queued; a host texture is
// uploaded once, and again only when it is a different texture.
TEST_F(Render, LiveRendererDrawsEveryFrameAndUploadsOnce) {
    hostsim::QueueRenderer renderer(hostsim::QueueRenderer::Target::Headless, kSize, kSize);
    ASSERT_TRUE(renderer.Ok()) << renderer.Error();
    renderer.Attach();
    static const HostTexture* texture = nullptr;
    static int frames = 0;
    texture = Checker();
    frames = 0;
    AddHook(1, [] {
        ++frames;
        Quad(texture, 0, 0, 64, 64, 0, 0, 1, 1, frames % 2 ? scene::kWhite : scene::Rgba{0, 0, 0, 255});
    });
    hostsim::Frame(16);
    EXPECT_EQ(At(renderer.ReadFrame(), 2, 2)[0], 255);
    hostsim::Frame(16);
    EXPECT_EQ(At(renderer.ReadFrame(), 2, 2)[0], 0);  // the second frame, tinted black
    hostsim::Frame(16);
    EXPECT_EQ(renderer.UploadCount(), 1);
    EXPECT_EQ(hostsim::Table().DrawQueue->count, 0);  // emptied after drawing

    const HostTexture* first = texture;
    SetUp();  // a fresh host gives the same arena addresses to new objects
    texture = Checker();
    ASSERT_EQ(texture, first);  // a new texture where the old one was
    AddHook(1, [] { Quad(texture, 0, 0, 64, 64); });
    hostsim::Frame(16);
    EXPECT_EQ(renderer.UploadCount(), 2);
    renderer.Detach();
    hostsim::Frame(16);  // nothing draws now, and nothing breaks
}

}  // namespace

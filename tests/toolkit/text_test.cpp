// Measuring and drawing text, read back from the DrawQueue.
#include "toolkit_fixture.h"

namespace {

class TextTest : public ToolkitTest {};

HostTexture* const kGlyphs = reinterpret_cast<HostTexture*>(uintptr_t{0x5000});

TEST_F(TextTest, GlyphCellOfATakesItsGridCellAndColour) {
    GUIFont font = MakeFont(16, 8, kGlyphs);
    DrawGlyph('A', &font, 100, 200, 40, 0x10, 0x20, 0x30, 0x40);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    const DrawCommand& c = queued[0];
    EXPECT_EQ(c.texture.As<HostTexture>(), kGlyphs);
    EXPECT_EQ(c.vertexCount, 4);
    // Cell 33: column 1, row 2; 0.8 of the size wide, centred on y.
    const float x[4] = {100, 132, 132, 100}, y[4] = {180, 180, 220, 220};
    const float u[4] = {0.0625f, 0.125f, 0.125f, 0.0625f}, v[4] = {0.15625f, 0.15625f, 0.234375f, 0.234375f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(c.vertices[i].x, x[i]);
        EXPECT_FLOAT_EQ(c.vertices[i].y, y[i]);
        EXPECT_EQ(c.vertices[i].u, u[i]);
        EXPECT_EQ(c.vertices[i].v, v[i]);
        EXPECT_EQ(Colour(c.vertices[i]), (std::vector<int>{0x10, 0x20, 0x30, 0x40}));
        EXPECT_EQ(c.vertices[i].rhw, 3.33f);
    }
}

// A line that reaches the end of the queue queues the glyphs that fit, in
// order, and drops the rest; what was queued before stays as it was.
TEST_F(TextTest, LineRunningIntoAFullQueueKeepsTheGlyphsThatFit) {
    GUIFont font = MakeFont(16, 8, kGlyphs);
    DrawQueueRoot& root = *hostsim::Table().DrawQueue;
    DrawCommand* commands = root.commands.As<DrawCommand>();
    root.count = 997;
    commands[997].vertices[0].u = -1;  // stale: overwritten by A
    commands[996].vertices[0].u = -2;  // queued before: kept
    EXPECT_EQ(DrawString("A BCD", &font, 0, 0, 10, 255, 255, 255, 255, 0), 1);
    EXPECT_EQ(root.count, 1000);
    EXPECT_EQ(commands[996].vertices[0].u, -2);
    EXPECT_EQ(commands[997].vertices[0].u, 0.0625f);  // A: column 1
    EXPECT_EQ(commands[998].vertices[0].u, 0.125f);   // B: column 2
    EXPECT_EQ(commands[999].vertices[0].u, 0.1875f);  // C: column 3
    DrawGlyph('E', &font, 0, 0, 10, 255, 255, 255, 255);
    EXPECT_EQ(root.count, 1000);
    EXPECT_EQ(commands[999].vertices[0].u, 0.1875f);
}

TEST_F(TextTest, FirstAndLastCellsOfTheGrid) {
    GUIFont font = MakeFont(16, 8);
    DrawGlyph(' ', &font, 0, 0, 10, 255, 255, 255, 255);
    DrawGlyph(0xEF, &font, 0, 0, 10, 255, 255, 255, 255);  // cell 207: column 15, row 12
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].vertices[0].u, 0.0f);
    EXPECT_EQ(queued[0].vertices[0].v, 0.0f);
    EXPECT_EQ(queued[1].vertices[0].u, 0.9375f);
    EXPECT_EQ(queued[1].vertices[0].v, 0.9375f);
    EXPECT_EQ(queued[1].vertices[2].u, 1.0f);
    EXPECT_EQ(queued[1].vertices[2].v, 1.015625f);
}

TEST_F(TextTest, ControlCharactersHaveNoWidthAndNoGlyph) {
    GUIFont font = MakeFont(16, 8);
    font.metrics.widths[0] = 5;  // never the space's width
    EXPECT_EQ(GetTextWidth(&font, "\x01\x1f"), 0);
    EXPECT_EQ(GetTextWidth(&font, " A"), 24);
    DrawGlyph(0x1F, &font, 0, 0, 10, 255, 255, 255, 255);
    EXPECT_EQ(DrawString("\x01\x1f", &font, 0, 0, 10, 255, 255, 255, 255, 0), 1);
    EXPECT_TRUE(Queued().empty());
}

// Windows-1252's 0xF0..0xFF lie past the grid: a font of our own draws them
// from its second texture's second row of cells with their own widths; the
// host's font, which has none, as the grid's letters without their marks.
TEST_F(TextTest, CharactersPastTheGridComeFromTheSecondTextureOrAsPlainLetters) {
    HostTexture* const high = reinterpret_cast<HostTexture*>(uintptr_t{0x6000});
    GUIFont font = MakeFont(16, 8, kGlyphs);
    font.metrics.widths['o' - 0x20] = 20;
    font.metrics.widths['?' - 0x20] = 12;
    for (int i = 0; i < 16; ++i) font.highWidths[i] = static_cast<int8_t>(24 + i);
    // Size 32 on a 1024-high screen: a width w advances w * 0.8 pixels.
    const struct {
        HostTexture* second;
        int first, width;    // õ's width, and that of "\xF5\xF7" (õ ÷)
        HostTexture* drawn;  // the glyphs' texture
        float u0, v0, u1, v1;   // õ's cell
        float u0b, v0b;         // ÷'s cell, top-left
    } cases[] = {
        // Second texture: õ is its cell 21 (column 5, row 1), ÷ cell 23; rows of 5/16.
        {high, 29, 29 + 31, high, 0.3125f, 0.3125f, 0.375f, 0.625f, 0.4375f, 0.3125f},
        // None: õ as o (cell 79: column 15, row 4), ÷ as ? (cell 31: column 15, row 1).
        {nullptr, 20, 20 + 12, kGlyphs, 0.9375f, 0.3125f, 1, 0.390625f, 0.9375f, 0.078125f},
    };
    const auto clearQueue = [] { hostsim::Table().DrawQueue->count = 0; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second == nullptr ? "without" : "with");
        font.highTexture = c.second;
        EXPECT_EQ(GetTextWidth(&font, "\xF5\xF7"), c.width);
        clearQueue();
        EXPECT_EQ(DrawString("\xF5\xF7", &font, 100, 300, 32, 255, 255, 255, 255, 0), 1);
        const auto queued = Queued();
        ASSERT_EQ(queued.size(), 2u);
        EXPECT_EQ(queued[0].texture.As<HostTexture>(), c.drawn);
        EXPECT_EQ(queued[1].texture.As<HostTexture>(), c.drawn);
        EXPECT_EQ(queued[0].vertices[0].u, c.u0);
        EXPECT_EQ(queued[0].vertices[0].v, c.v0);
        EXPECT_EQ(queued[0].vertices[2].u, c.u1);
        EXPECT_EQ(queued[0].vertices[2].v, c.v1);
        EXPECT_EQ(queued[1].vertices[0].u, c.u0b);
        EXPECT_EQ(queued[1].vertices[0].v, c.v0b);
        EXPECT_FLOAT_EQ(queued[1].vertices[0].x, 100 + c.first * 0.8f);
        clearQueue();
        DrawGlyph(0xF5, &font, 0, 0, 10, 255, 255, 255, 255);
        ASSERT_EQ(Queued().size(), 1u);
        EXPECT_EQ(Queued()[0].vertices[0].u, c.u0);
    }
    font.highTexture = high;
    EXPECT_EQ(GetTextWidth(&font, "\xF0\xFF"), 24 + 39) << "the row's first and last";
}

// The grid's last row (0xE0..0xEF) runs past its texture's bottom edge (v to
// 1.015625): a font with a second texture draws it whole from that texture's
// first row, with the grid's widths.
TEST_F(TextTest, GridsLastRowComesWholeFromTheSecondTexture) {
    HostTexture* const high = reinterpret_cast<HostTexture*>(uintptr_t{0x6000});
    GUIFont font = MakeFont(16, 8, kGlyphs);
    font.metrics.widths[0xE9 - 0x20] = 18;
    font.highTexture = high;
    EXPECT_EQ(GetTextWidth(&font, "\xE9"), 18);
    DrawGlyph(0xE0, &font, 0, 0, 10, 255, 255, 255, 255);
    EXPECT_EQ(DrawString("\xE9", &font, 0, 0, 10, 255, 255, 255, 255, 0), 1);
    DrawGlyph(0xDF, &font, 0, 0, 10, 255, 255, 255, 255);  // ß: the row above, in the grid
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].texture.As<HostTexture>(), high);
    EXPECT_EQ(queued[0].vertices[0].u, 0.0f);
    EXPECT_EQ(queued[0].vertices[0].v, 0.0f);
    EXPECT_EQ(queued[0].vertices[2].v, 0.3125f);
    EXPECT_EQ(queued[1].texture.As<HostTexture>(), high);
    EXPECT_EQ(queued[1].vertices[0].u, 0.5625f);  // column 9
    EXPECT_EQ(queued[2].texture.As<HostTexture>(), kGlyphs);
    EXPECT_EQ(queued[2].vertices[0].u, 0.9375f);
    EXPECT_EQ(queued[2].vertices[0].v, 0.859375f);  // row 11
}

TEST_F(TextTest, StringAdvancesByWidthsAndSkipsSpaces) {
    GUIFont font = MakeFont(16, 8);
    // Size 32 on a 1024-high screen: 16 advances 12.8 pixels, the space 6.4.
    EXPECT_EQ(DrawString("A B", &font, 100, 300, 32, 255, 255, 255, 255, 0), 1);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_FLOAT_EQ(queued[0].vertices[0].x, 100);
    EXPECT_FLOAT_EQ(queued[1].vertices[0].x, 100 + 12.8f + 6.4f);
    EXPECT_FLOAT_EQ(queued[1].vertices[1].x, 100 + 12.8f + 6.4f + 25.6f);  // the cell is 0.8 of 32
    EXPECT_FLOAT_EQ(queued[0].vertices[0].y, 284);
    EXPECT_FLOAT_EQ(queued[0].vertices[2].y, 316);
    EXPECT_EQ(queued[1].vertices[0].u, 0.125f);  // B: cell 34, column 2
}

TEST_F(TextTest, StringConvertsLayoutUnitsWithTheScreen) {
    SetScreen(1280, 720);
    GUIFont font = MakeFont(32, 8);
    DrawString("AA", &font, 512, 512, 64, 255, 255, 255, 255, 0);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    const float size = 64 * 720 / 1024.0f;  // 45 pixels
    EXPECT_FLOAT_EQ(queued[0].vertices[0].x, 640);
    EXPECT_FLOAT_EQ(queued[0].vertices[0].y, 360 - size / 2);
    EXPECT_FLOAT_EQ(queued[1].vertices[0].x, 640 + 0.8f * size);  // width 32 advances a whole cell
}

TEST_F(TextTest, AlignmentMovesTheStartByTheTextWidth) {
    // Four widths of 25 at 40 pixels: 4 * 25 * 0.8 * 40 / 32 = 100 pixels.
    GUIFont font = MakeFont(25, 8);
    const struct {
        int alignment;
        float firstX;
    } cases[] = {{0, 500}, {1, 450}, {2, 400}, {3, 500}, {-1, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        const auto& drawn = RunFrame([&] { DrawString("ABCD", &font, 500, 500, 40, 255, 255, 255, 255, c.alignment); });
        ASSERT_EQ(drawn.size(), 4u);
        EXPECT_FLOAT_EQ(drawn[0].vertices[0].x, c.firstX);
        EXPECT_FLOAT_EQ(drawn[3].vertices[0].x, c.firstX + 75);
    }
}

TEST_F(TextTest, NegativeWidthsMoveThePenBack) {
    GUIFont font = MakeFont(16, 8);
    font.metrics.widths['B' - 0x20] = static_cast<int8_t>(200);  // -56
    EXPECT_EQ(GetTextWidth(&font, "AB"), 16 - 56);
    DrawString("ABA", &font, 500, 500, 32, 255, 255, 255, 255, 0);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_FLOAT_EQ(queued[2].vertices[0].x, 500 + 12.8f - 44.8f);
}

TEST_F(TextTest, EmptyOrNullTextDrawsNothing) {
    GUIFont font = MakeFont(16, 8);
    EXPECT_EQ(DrawString("", &font, 0, 0, 10, 255, 255, 255, 255, 0), 0);
    EXPECT_EQ(DrawString(nullptr, &font, 0, 0, 10, 255, 255, 255, 255, 1), 0);
    EXPECT_EQ(DrawString("   ", &font, 0, 0, 10, 255, 255, 255, 255, 0), 1);  // spaces only: nothing queued
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(GetTextWidth(&font, ""), 0);
}

}  // namespace

// The DrawQueue writers against the simulated host's queue.
#include <gtest/gtest.h>

#include <cstring>

#include "common/draw_queue.h"
#include "hostsim/hostsim.h"

namespace {

// Exercises both ways of filling the host's draw queue and the hand-over at the end of a frame. In
// the first, SetDrawVertex fills a vertex array and AddDrawCommand copies it, with its header,
// into the slot at Root().count. In the second, AddCommandInPlace claims that slot and returns its
// vertex storage for the caller to fill. Both raise the count, and both leave a full queue of 1000
// untouched. Each test starts from a new host, so commands land from slot 0 unless the test sets
// the count itself.
class DrawQueueTest : public ::testing::Test {
protected:
    void SetUp() override { hostsim::NewHost(); }
    DrawQueueRoot& Root() { return *hostsim::Table().DrawQueue; }
    DrawCommand* Commands() { return Root().commands.As<DrawCommand>(); }
    DrawVertex* Defaults() { return Root().defaultVertices.As<DrawVertex>(); }

    // One quad as every caller queues it.
    void QueueQuad(const void* texture) {
        // Vertex numbers start at 1, and each corner gets its own position: i = 4 gives x 40, y 80
        // and lands in element 3.
        for (int i = 1; i <= 4; ++i)
            SetDrawVertex(kDefaultVertices, i, 10.0f * i, 20.0f * i, 0, 3.33f, 1, 2, 3, 4, 0.25f * i, 0.5f);
        AddDrawCommand(kDefaultVertices, 4, 5, texture, 1, 5, 6, 2);
    }
};

TEST_F(DrawQueueTest, CommandCopiesHeaderAndVerticesAndLeavesReservedBytes) {
    // Marked before queueing, because the writer must leave whatever these two bytes already hold.
    Commands()[0].reserved[0] = 0xAB;
    Commands()[0].reserved[1] = 0xCD;
    QueueQuad(nullptr);

    ASSERT_EQ(Root().count, 1);
    const DrawCommand& cmd = Commands()[0];
    EXPECT_EQ(cmd.textureFilter, 2);
    EXPECT_EQ(cmd.primitiveType, 5);
    EXPECT_EQ(cmd.vertexCount, 4);
    EXPECT_EQ(cmd.vertexAlpha, 1);
    EXPECT_EQ(cmd.srcBlend, 5);
    EXPECT_EQ(cmd.destBlend, 6);
    EXPECT_EQ(cmd.reserved[0], 0xAB);
    EXPECT_EQ(cmd.reserved[1], 0xCD);
    EXPECT_TRUE(cmd.texture.IsNull());  // a null texture is queued like any other
    EXPECT_EQ(std::memcmp(cmd.vertices, Defaults(), 4 * sizeof(DrawVertex)), 0);
    EXPECT_FLOAT_EQ(cmd.vertices[3].x, 40.0f);
}

TEST_F(DrawQueueTest, IndexIsOneBasedAndColourIsStoredBlueGreenRedAlpha) {
    SetDrawVertex(kDefaultVertices, 1, 1, 2, 0, 3.33f, 0x11, 0x22, 0x33, 0x44, 0.1f, 0.2f);
    SetDrawVertex(kDefaultVertices, 4, 7, 8, 0, 3.33f, 0, 0, 0, 0, 0, 0);
    // Four floats (x, y, z, rhw) take bytes 0 to 15, so the colour starts at 16. Red 0x11, green
    // 0x22, blue 0x33 and alpha 0x44 go in as arguments and lie in memory as 33 22 11 44.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&Defaults()[0]);
    EXPECT_EQ(bytes[16], 0x33);
    EXPECT_EQ(bytes[17], 0x22);
    EXPECT_EQ(bytes[18], 0x11);
    EXPECT_EQ(bytes[19], 0x44);
    EXPECT_FLOAT_EQ(Defaults()[0].rhw, 3.33f);
    EXPECT_FLOAT_EQ(Defaults()[3].x, 7.0f);
    EXPECT_FLOAT_EQ(Defaults()[3].y, 8.0f);
}

TEST_F(DrawQueueTest, ExplicitVertexArrayIsUsedInsteadOfTheDefaultBuffer) {
    DrawVertex own[4] = {};
    SetDrawVertex(own, 2, 99, 98, 0, 3.33f, 9, 9, 9, 9, 0, 0);
    AddDrawCommand(own, 4, 5, nullptr, 1, 5, 6, 2);
    EXPECT_FLOAT_EQ(Commands()[0].vertices[1].x, 99.0f);
    EXPECT_FLOAT_EQ(Defaults()[1].x, 0.0f);
}

TEST_F(DrawQueueTest, FullQueueDropsFurtherCommands) {
    // Setting the count leaves one free slot, index 999, without queueing 999 commands first.
    Root().count = 999;
    QueueQuad(nullptr);
    EXPECT_EQ(Root().count, 1000);
    // A copy, not a reference, since a reference would compare the slot with itself after the
    // second call.
    const DrawCommand last = Commands()[999];
    int texture = 0;
    QueueQuad(&texture);
    EXPECT_EQ(Root().count, 1000);
    EXPECT_EQ(std::memcmp(&last, &Commands()[999], sizeof last), 0);
}

// The in-place quad leaves the queue byte for byte as the two writers do,
// the renderer's reserved bytes included.
TEST_F(DrawQueueTest, CommandInPlaceMatchesTheTwoWritersByteForByte) {
    int texture = 0;
    QueueQuad(&texture);
    // Neither writer sets the reserved bytes, so both slots get the same marks; the comparison
    // then fails if either call overwrites them.
    Commands()[1].reserved[0] = 0xAB;
    Commands()[1].reserved[1] = 0xCD;
    Commands()[0].reserved[0] = 0xAB;
    Commands()[0].reserved[1] = 0xCD;
    DrawVertex* out = AddCommandInPlace(Root(), kQuadStates, HostAddr::Of(&texture));
    ASSERT_EQ(out, Commands()[1].vertices);
    // The in-place call leaves the vertices to its caller; here they come from the default buffer
    // that QueueQuad filled.
    std::memcpy(out, Defaults(), 4 * sizeof(DrawVertex));
    EXPECT_EQ(Root().count, 2);
    EXPECT_EQ(std::memcmp(&Commands()[0], &Commands()[1], 12 + 4 * sizeof(DrawVertex)), 0);
}

TEST_F(DrawQueueTest, CommandInPlaceIsRefusedWhenTheQueueIsFull) {
    Root().count = 999;
    // An empty texture address is still accepted, so a null result means a full queue and callers
    // must test for it before writing vertices.
    EXPECT_NE(AddCommandInPlace(Root(), kQuadStates, HostAddr{}), nullptr);
    EXPECT_EQ(Root().count, 1000);
    const DrawCommand last = Commands()[999];
    int texture = 0;
    EXPECT_EQ(AddCommandInPlace(Root(), kQuadStates, HostAddr::Of(&texture)), nullptr);
    EXPECT_EQ(Root().count, 1000);
    EXPECT_EQ(std::memcmp(&last, &Commands()[999], sizeof last), 0);
}

TEST_F(DrawQueueTest, FrameHandsTheQueueToTheRendererAndEmptiesIt) {
    QueueQuad(nullptr);
    QueueQuad(nullptr);
    hostsim::Frame(16);
    // The frame resets the count, so the drawn commands are read from the host's own record of the
    // last frame.
    EXPECT_EQ(hostsim::LastFrameCommands().size(), 2u);
    EXPECT_EQ(Root().count, 0);
}

}  // namespace

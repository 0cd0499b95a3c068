// The two packaged quads read back from the DrawQueue, and texture-dictionary slots.
#include "toolkit_fixture.h"

namespace {

class QuadTest : public ToolkitTest {};

// Texture objects only need distinct addresses here.
HostTexture* FakeTexture(int n) { return reinterpret_cast<HostTexture*>(uintptr_t{0x1000} * n); }

// The state and depth values that both kinds of quad share, with or without a texture. Position,
// texture coordinates and colour differ by call and are checked separately.
void ExpectRecipeHeader(const DrawCommand& c) {
    EXPECT_EQ(c.textureFilter, 2);
    EXPECT_EQ(c.primitiveType, 5);
    EXPECT_EQ(c.vertexCount, 4);
    EXPECT_EQ(c.vertexAlpha, 1);
    EXPECT_EQ(c.srcBlend, 5);
    EXPECT_EQ(c.destBlend, 6);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.vertices[i].z, 0.0f);
        EXPECT_EQ(c.vertices[i].rhw, 3.33f);
    }
}

// Expected position and texture coordinates of one vertex.
struct Corner {
    float x, y, u, v;
};

// Compares in queue order, so the corners must be listed clockwise from the top left. The
// comparison is exact, which works because the values are expected to pass through unchanged.
void ExpectCorners(const DrawCommand& c, const Corner (&corners)[4]) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "vertex " << i + 1);
        EXPECT_EQ(c.vertices[i].x, corners[i].x);
        EXPECT_EQ(c.vertices[i].y, corners[i].y);
        EXPECT_EQ(c.vertices[i].u, corners[i].u);
        EXPECT_EQ(c.vertices[i].v, corners[i].v);
    }
}

TEST_F(QuadTest, TexturedRectIsWhiteOpaqueClockwiseFromTopLeft) {
    DrawTexturedRect(FakeTexture(3), 10, 20, 110, 70, 0.25f, 0.5f, 0.75f, 1.0f);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    ExpectRecipeHeader(queued[0]);
    EXPECT_EQ(queued[0].texture.As<HostTexture>(), FakeTexture(3));
    // The arguments are left, top, right, bottom, then the texture coordinates in the same order.
    // All eight numbers differ, except that none is shared between an edge and a coordinate, so a
    // swapped pair shows up.
    ExpectCorners(queued[0], {{10, 20, 0.25f, 0.5f}, {110, 20, 0.75f, 0.5f}, {110, 70, 0.75f, 1}, {10, 70, 0.25f, 1}});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Colour(queued[0].vertices[i]), (std::vector<int>{255, 255, 255, 255}));
}

TEST_F(QuadTest, FilledRectHasItsColourAndNoTexture) {
    // Four different channel values, so that a swap of any two is caught by the byte checks below.
    DrawFilledRect(1, 2, 3, 4, 0x11, 0x22, 0x33, 0x44);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    ExpectRecipeHeader(queued[0]);
    EXPECT_TRUE(queued[0].texture.IsNull());
    ExpectCorners(queued[0], {{1, 2, 0, 0}, {3, 2, 0, 0}, {3, 4, 0, 0}, {1, 4, 0, 0}});
    // In memory: blue, green, red, alpha.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&queued[0].vertices[2]);
    // The colour starts at byte 16 of the vertex.
    EXPECT_EQ(bytes[16], 0x33);
    EXPECT_EQ(bytes[17], 0x22);
    EXPECT_EQ(bytes[18], 0x11);
    EXPECT_EQ(bytes[19], 0x44);
}

TEST_F(QuadTest, QuadsQueueInCallOrder) {
    DrawFilledRect(0, 0, 1, 1, 1, 1, 1, 1);
    DrawTexturedRect(FakeTexture(1), 0, 0, 1, 1, 0, 0, 1, 1);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    // The null texture identifies the filled rectangle, which was queued first.
    EXPECT_TRUE(queued[0].texture.IsNull());
    EXPECT_FALSE(queued[1].texture.IsNull());
}

// Counts the host's dictionary loads and references while it lives.
class TxdSpy {
public:
    // Swaps two entries of the host's table for counting wrappers. The table holds plain function
    // pointers, so the lambdas cannot capture, and the counts and real functions have to be
    // static. Only one spy may live at a time: a second would save the first one's wrapper as the
    // real function, and that wrapper would then call itself.
    TxdSpy() : table_(const_cast<HostTable&>(hostsim::Table())), load_(table_.HostTxdLoad), addRef_(table_.HostTxdAddRef) {
        loads = refs = 0;
        realLoad = load_;
        realAddRef = addRef_;
        table_.HostTxdLoad = [](int slot, const char* path) {
            ++loads;
            // The call is passed on, so the host still does its own work.
            realLoad(slot, path);
        };
        table_.HostTxdAddRef = [](int slot) {
            ++refs;
            realAddRef(slot);
        };
    }
    // Puts the saved entries back, so later tests do not go through the wrappers.
    ~TxdSpy() {
        table_.HostTxdLoad = load_;
        table_.HostTxdAddRef = addRef_;
    }
    static inline int loads = 0, refs = 0;

private:
    static inline HostTxdLoadFn realLoad = nullptr;
    static inline HostTxdAddRefFn realAddRef = nullptr;
    HostTable& table_;
    HostTxdLoadFn load_;
    HostTxdAddRefFn addRef_;
};

TEST_F(QuadTest, TxdSlotIsLoadedAndReferencedOnlyWhenNew) {
    TxdSpy spy;
    // Slots are counted relative to this, since the host may already have some.
    const int before = hostsim::TxdSlotCount();
    const int slot = LoadTxdSlot("Pelorix", "MODELS\\pelorix.txd");
    EXPECT_EQ(hostsim::TxdSlotCount(), before + 1);
    EXPECT_EQ(hostsim::Table().HostTxdFindSlot("Pelorix"), slot);
    EXPECT_EQ(TxdSpy::loads, 1);
    EXPECT_EQ(TxdSpy::refs, 1);

    // The name alone decides: with a different path the existing slot comes back, and nothing is
    // loaded or referenced again.
    EXPECT_EQ(LoadTxdSlot("Pelorix", "MODELS\\other.txd"), slot);
    EXPECT_EQ(hostsim::TxdSlotCount(), before + 1);
    EXPECT_EQ(TxdSpy::loads, 1);
    EXPECT_EQ(TxdSpy::refs, 1);
}

}  // namespace

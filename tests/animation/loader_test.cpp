// The .pxr loader: what it reads from valid files, and that every damaged file
// loads as a failure without crashing, leaking or allocating what the file
// cannot back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "animation/animation.h"
#include "pxr_test_files.h"

// ---------------------------------------------------------------------------
// Watching the loader's allocations: it allocates its arrays with nothrow
// new[]; the largest request since the last reset is kept.
// ---------------------------------------------------------------------------

namespace {
size_t gLargestArrayRequest = 0;
}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    gLargestArrayRequest = std::max(gLargestArrayRequest, size);
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

struct AnimationDeleter {
    void operator()(Animation* animation) const { FreeAnimation(animation); }
};
using AnimationPtr = std::unique_ptr<Animation, AnimationDeleter>;

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override { SetFolder(folder_.path().string() + "/"); }
    void TearDown() override { gAnimationFolder[0] = '\0'; }

    static void SetFolder(const std::string& folder) {
        ASSERT_LT(folder.size(), sizeof gAnimationFolder);
        std::strcpy(gAnimationFolder, folder.c_str());
    }

    AnimationPtr Load(const std::string& bytes, const std::string& name = "test.pxr") {
        folder_.Write(name, bytes);
        return AnimationPtr(LoadAnimation(name.c_str()));
    }

    // Loads a damaged file: it must fail, holding nothing, and no array the
    // loader asked for may be larger than the file could back (a track in
    // memory is larger than the 17 bytes it takes at least in the file).
    void ExpectRefused(const std::string& bytes) {
        gLargestArrayRequest = 0;
        const AnimationPtr animation = Load(bytes);
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->trackCount, -1);
        EXPECT_EQ(animation->tracks, nullptr);
        EXPECT_EQ(GetTrack(animation.get(), 0), nullptr);
        EXPECT_LE(gLargestArrayRequest, bytes.size() * sizeof(AnimationTrack) / 17);
    }

    TempFolder folder_;
};

const std::vector<RotationKey> kTurn = {{0, {0, 0, 0, 1}}, {30, {0, 0, 0.70710677f, 0.70710677f}}};
const std::vector<PositionKey> kRise = {{0, 1, 2, 3}, {15, 1, 2, 4}, {45, -1, 0.5f, 8}};
const std::vector<FovKey> kZoom = {{0, 70}, {45, 35}};

// Two tracks with keys of every kind and a non-zero reserved word.
PxrBytes SmallValidFile() {
    return PxrBytes()
        .Magic()
        .Int32(2)
        .Track("orbit", kTurn, kRise, kZoom, 0xDEADBEEF)
        .Track("b", {{0, {0, 0, 0, 1}}}, {}, {{0, 50}});
}

template <class Key>
void ExpectKeys(const Key* keys, int32_t count, const std::vector<Key>& expected) {
    ASSERT_EQ(count, static_cast<int32_t>(expected.size()));
    if (count == 0) return;
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(std::memcmp(keys, expected.data(), expected.size() * sizeof(Key)), 0);
}

// ---------------------------------------------------------------------------
// Valid files
// ---------------------------------------------------------------------------

TEST_F(LoaderTest, ReadsEveryTrackAndKeyAndIgnoresWhatFollowsTheLastTrack) {
    const AnimationPtr animation = Load(PxrBytes(SmallValidFile()).Raw("trailing junk\x01\x02").str(), "two.pxr");

    EXPECT_STREQ(animation->fileName, "two.pxr");
    ASSERT_EQ(animation->trackCount, 2);
    const AnimationTrack* orbit = GetTrack(animation.get(), 0);
    ASSERT_NE(orbit, nullptr);
    EXPECT_STREQ(orbit->name, "orbit");
    ExpectKeys(orbit->rotationKeys, orbit->rotationCount, kTurn);
    ExpectKeys(orbit->positionKeys, orbit->positionCount, kRise);
    ExpectKeys(orbit->fovKeys, orbit->fovCount, kZoom);

    const AnimationTrack* b = GetTrack(animation.get(), 1);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->name, "b");
    ExpectKeys(b->rotationKeys, b->rotationCount, {{0, {0, 0, 0, 1}}});
    EXPECT_EQ(b->positionCount, 0);
    EXPECT_EQ(b->positionKeys, nullptr);
    ExpectKeys(b->fovKeys, b->fovCount, {{0, 50}});

    EXPECT_EQ(GetTrack(animation.get(), 2), nullptr);
    EXPECT_EQ(GetTrack(animation.get(), -1), nullptr);
}

// A name takes its bytes up to the first zero, or 30 bytes without a zero; the
// rotation count must be read from right after it either way.
TEST_F(LoaderTest, ReadsNamesOfEveryStoredLength) {
    for (const std::string& name : {std::string(30, 'n'), std::string(29, 'm'), std::string("x"), std::string()}) {
        SCOPED_TRACE("name length " + std::to_string(name.size()));
        const AnimationPtr animation = Load(PxrBytes().Magic().Int32(1).Track(name, kTurn, {}, kZoom).str());
        ASSERT_EQ(animation->trackCount, 1);
        const AnimationTrack& track = animation->tracks[0];
        EXPECT_EQ(std::string(track.name), name);
        ExpectKeys(track.rotationKeys, track.rotationCount, kTurn);
        ExpectKeys(track.fovKeys, track.fovCount, kZoom);
    }
}

TEST_F(LoaderTest, NoTracksForAZeroOrNegativeTrackCount) {
    for (const int32_t count : {0, -1, -1000}) {
        SCOPED_TRACE(count);
        const AnimationPtr animation = Load(PxrBytes().Magic().Int32(count).str());
        EXPECT_EQ(animation->trackCount, 0);
        EXPECT_EQ(GetTrack(animation.get(), 0), nullptr);
    }
}

// A negative key count is an empty list; the rest of the file is read on.
TEST_F(LoaderTest, NegativeKeyCountsGiveEmptyLists) {
    const std::string bytes = PxrBytes()
                                  .Magic()
                                  .Int32(2)
                                  .Uint32(0)
                                  .Name("neg")
                                  .Int32(-1)
                                  .Int32(INT32_MIN)
                                  .Keys(kZoom)
                                  .Track("next", kTurn, kRise, {})
                                  .str();
    const AnimationPtr animation = Load(bytes);
    ASSERT_EQ(animation->trackCount, 2);
    const AnimationTrack& neg = animation->tracks[0];
    EXPECT_EQ(neg.rotationCount, 0);
    EXPECT_EQ(neg.rotationKeys, nullptr);
    EXPECT_EQ(neg.positionCount, 0);
    EXPECT_EQ(neg.positionKeys, nullptr);
    ExpectKeys(neg.fovKeys, neg.fovCount, kZoom);
    const AnimationTrack& next = animation->tracks[1];
    EXPECT_STREQ(next.name, "next");
    ExpectKeys(next.rotationKeys, next.rotationCount, kTurn);
    ExpectKeys(next.positionKeys, next.positionCount, kRise);
}

TEST(FreeAnimation, AcceptsNull) { FreeAnimation(nullptr); }

// ---------------------------------------------------------------------------
// Files that are not animations, or cannot be read
// ---------------------------------------------------------------------------

TEST_F(LoaderTest, RefusesAnotherMagic) {
    ExpectRefused(PxrBytes().Magic("PXR2").Int32(1).Track("orbit", kTurn, {}, {}).str());
}

TEST_F(LoaderTest, RefusesAFileThatCannotBeOpened) {
    const AnimationPtr animation(LoadAnimation("missing.pxr"));
    EXPECT_STREQ(animation->fileName, "missing.pxr");
    EXPECT_EQ(animation->trackCount, -1);
    EXPECT_EQ(animation->tracks, nullptr);
}

// Folder and file name together must fit a 260-character Windows path,
// terminator included, even where the file system would take a longer one.
TEST_F(LoaderTest, RefusesAPathLongerThanAWindowsPath) {
    const std::string folder = folder_.path().string() + "/";
    const std::string file = "a.pxr";
    const auto subfolderOfLength = [&](size_t pathLength) {
        return std::string(pathLength - folder.size() - 1 - file.size(), 'd');
    };
    for (const auto& [pathLength, loads] : {std::pair{259u, true}, std::pair{260u, false}}) {
        SCOPED_TRACE(pathLength);
        const std::string sub = subfolderOfLength(pathLength);
        std::filesystem::create_directory(folder_.path() / sub);
        folder_.Write(sub + "/" + file, SmallValidFile().str());
        SetFolder(folder + sub + "/");
        const AnimationPtr animation(LoadAnimation(file.c_str()));
        EXPECT_EQ(animation->trackCount, loads ? 2 : -1);
    }
}

TEST_F(LoaderTest, KeepsTheFileNameCutTo255Characters) {
    const std::string name(300, 'f');
    const AnimationPtr animation(LoadAnimation(name.c_str()));
    EXPECT_EQ(animation->trackCount, -1);
    EXPECT_EQ(std::string(animation->fileName), name.substr(0, 255));
}

// ---------------------------------------------------------------------------
// Damaged files
// ---------------------------------------------------------------------------

TEST_F(LoaderTest, RefusesAFileCutAtAnyByte) {
    const std::string whole = SmallValidFile().str();
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        ExpectRefused(whole.substr(0, length));
    }
}

TEST_F(LoaderTest, RefusesCountsBeyondTheEndWithoutAllocatingForThem) {
    const auto trackWithCounts = [](int32_t rotation, int32_t position, int32_t fov) {
        return PxrBytes().Magic().Int32(1).Uint32(0).Name("t").Int32(rotation).Raw(std::string(20, '\0'))
            .Int32(position).Int32(fov).str();
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"two tracks, one present", PxrBytes().Magic().Int32(2).Track("a", kTurn, {}, {}).str()},
        {"track count larger than the rest could hold",
         PxrBytes().Magic().Int32(3).Raw(std::string(3 * 17 - 1, '\0')).str()},
        {"huge track count", PxrBytes().Magic().Int32(0x7FFFFFFF).Track("a", kTurn, {}, {}).str()},
        {"one rotation key too many", trackWithCounts(2, 0, 0)},
        {"huge rotation count", trackWithCounts(0x7FFFFFFF, 0, 0)},
        {"huge position count", trackWithCounts(1, 0x7FFFFFFF, 0)},
        {"huge fov count", trackWithCounts(1, 0, 0x7FFFFFFF)},
        {"fov count one key beyond", trackWithCounts(1, 0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(c.bytes);
    }
}

}  // namespace

// The pxr tool as authors run it: dump and build round trips, validate's
// findings, build's refusals, and the demo animation the build makes.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "animation/animation.h"
#include "pxr_test_files.h"
#include "rotation.h"

namespace {

// ---------------------------------------------------------------------------
// Running pxr
// ---------------------------------------------------------------------------

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string Quoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (const char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class PxrTest : public ::testing::Test {
protected:
    // Runs pxr with arguments already quoted for the shell.
    Outcome Pxr(const std::string& arguments) {
        const auto out = folder_.path() / "stdout";
        const auto err = folder_.path() / "stderr";
        const std::string command =
            Quoted(PXR_EXECUTABLE) + " " + arguments + " >" + Quoted(out) + " 2>" + Quoted(err) + " </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(out), ReadFileBytes(err)};
    }

    // dump, then build from what dump wrote: the bytes that come back.
    std::string DumpThenBuild(const std::string& bytes) {
        const auto original = folder_.Write("original.pxr", bytes);
        const Outcome dump = Pxr("dump " + Quoted(original));
        EXPECT_EQ(dump.status, 0) << dump.err;
        const auto json = folder_.Write("dumped.json", dump.out);
        const auto rebuilt = folder_.path() / "rebuilt.pxr";
        const Outcome build = Pxr("build " + Quoted(json) + " -o " + Quoted(rebuilt));
        EXPECT_EQ(build.status, 0) << build.err;
        return ReadFileBytes(rebuilt);
    }

    TempFolder folder_;
};

// One line on stderr and a failing exit status, the line naming `expected`.
void ExpectOneLineError(const Outcome& outcome, const std::string& expected) {
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.err.find(expected), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with("pxr: ")) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
}

const RotationKey kLevel = {0, {0, 0, 0, 1}};
const HostQuat kHalfTurn = {0, 0, 0.70710677f, 0.70710677f};

// ---------------------------------------------------------------------------
// dump then build
// ---------------------------------------------------------------------------

TEST_F(PxrTest, DumpThenBuildGivesBackTheSameBytes) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float huge = std::numeric_limits<float>::max();
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"the demo", ReadFileBytes(PX_DEMO_ANIMATION)},
        {"no tracks", PxrBytes().Magic().Int32(0).str()},
        {"30-character name, reserved word, odd floats",
         PxrBytes()
             .Magic()
             .Int32(1)
             .Track(std::string(30, 'N'), {{-0.0f, {-0.0f, 0, 0, 1}}, {1e-38f, kHalfTurn}, {1e30f, {0.5f, 0.5f, 0.5f, -0.5f}}},
                    {{0, huge, -tiny, 123456.789f}, {0.1f, -huge, 1e-38f, 0.3f}}, {{0, 1e-45f}}, 0xFFFFFFFF)
             .str()},
        {"empty name, Latin-1 and control bytes in names, keys of one kind only",
         PxrBytes()
             .Magic()
             .Int32(3)
             .Track("", {kLevel}, {}, {})
             .Track("caf\xE9 \"q\" \\ \x01\x7F\x80\xFF", {kLevel, kLevel}, {}, {{0, 70}, {0, 71}})
             .Track("29 characters, then a zero..", {kLevel}, {{0, 1, 2, 3}}, {}, 7)
             .str()},
        {"bytes after the last track", PxrBytes().Magic().Int32(1).Track("t", {kLevel}, {}, {}).Raw("\0\xFFjunk").str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = folder_.Write("case.pxr", c.bytes);
        ASSERT_EQ(Pxr("validate " + Quoted(file)).status, 0) << "the case must be a valid file";
        EXPECT_EQ(DumpThenBuild(c.bytes), c.bytes);
    }
}

// ---------------------------------------------------------------------------
// validate
// ---------------------------------------------------------------------------

// Offsets in a file with one track named "t": reserved bytes at 8, name at
// 12, rotation count at 14, rotation key k at 18 + 20 k.
TEST_F(PxrTest, ValidateReportsEachProblemWithItsOffset) {
    const auto oneTrack = [] { return PxrBytes().Magic().Int32(1).Uint32(0).Name("t"); };
    const std::string demo = ReadFileBytes(PX_DEMO_ANIMATION);
    const struct {
        const char* what;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"truncated demo", demo.substr(0, 100),
         "offset 100: file ends inside rotation key 3 of track 0 \"orbit\" (rotation key count 37 at offset 18)"},
        {"cut after a whole key", demo.substr(0, 82), "offset 82: file ends before rotation key 3 of track 0 \"orbit\""},
        {"cut inside a name", demo.substr(0, 15), "offset 15: file ends inside the name of track 0"},
        {"another magic", PxrBytes().Magic("PXR2").Int32(0).str(),
         "offset 0: not a .pxr file: magic is \"PXR2\", expected \"PXR1\""},
        {"track count beyond the file", PxrBytes().Magic().Int32(2).Track("t", {kLevel}, {}, {}).str(),
         "offset 46: file ends before track 1 (track count 2 at offset 4)"},
        {"huge key count", oneTrack().Int32(0x7FFFFFFF).Raw("1234").str(),
         "offset 22: file ends inside rotation key 0 of track 0 \"t\" (rotation key count 2147483647 at offset 14)"},
        {"negative key count", oneTrack().Int32(-1).Keys(std::vector<PositionKey>{}).Keys(std::vector<FovKey>{}).str(),
         "offset 14: negative rotation key count -1 in track 0 \"t\""},
        {"falling time", oneTrack().Keys(std::vector<RotationKey>{{5, kHalfTurn}, {4, kHalfTurn}}).Int32(0).Int32(0).str(),
         "offset 38: rotation key 1 of track 0 \"t\": time 4 is below the previous key's 5"},
        {"not a number", oneTrack().Keys({kLevel}).Keys(std::vector<PositionKey>{{0, NAN, 0, 0}}).Int32(0).str(),
         "offset 46: position key 0 of track 0 \"t\": value nan is not a finite number"},
        {"infinite time", oneTrack().Keys({kLevel}).Int32(0).Keys(std::vector<FovKey>{{INFINITY, 70}}).str(),
         "offset 46: field-of-view key 0 of track 0 \"t\": time inf is not a finite number"},
        {"quaternion far from unit length", oneTrack().Keys(std::vector<RotationKey>{{0, {0, 0, 0, 0.5f}}}).Int32(0).Int32(0).str(),
         "offset 22: rotation key 0 of track 0 \"t\": quaternion length 0.5 is not 1"},
        {"no rotation keys", oneTrack().Int32(0).Int32(0).Int32(0).str(),
         "offset 14: track 0 \"t\" has no rotation keys: the plug-in does not play it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = folder_.Write("case.pxr", c.bytes);
        const Outcome outcome = Pxr("validate " + Quoted(file));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find("pxr: " + file.string() + ": " + c.expected), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
}

TEST_F(PxrTest, ValidateOnlyWarnsAboutBytesAfterTheLastTrack) {
    const auto file = folder_.Write("t.pxr", PxrBytes().Magic().Int32(1).Track("t", {kLevel}, {}, {}).Raw("xyz").str());
    const Outcome outcome = Pxr("validate " + Quoted(file));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "pxr: " + file.string() + ": offset 46: warning: 3 bytes after the last track (the plug-in ignores them)\n");
    EXPECT_EQ(outcome.out, file.string() + ": ok, 1 track, 1 warning\n");
}

// ---------------------------------------------------------------------------
// build
// ---------------------------------------------------------------------------

std::string OneTrack(const std::string& trackBody) { return R"({"tracks": [{"name": "t", )" + trackBody + "}]}"; }
const std::string kLevelKey = R"({"time": 0, "quat": [0, 0, 0, 1]})";

TEST_F(PxrTest, BuildRefusesWithTheJsonPathOfTheCulprit) {
    const struct {
        const char* what;
        std::string json;
        std::string expected;
    } cases[] = {
        {"31-character name", R"({"tracks": [{"name": ")" + std::string(31, 'n') + R"(", "rotation": [)" + kLevelKey + "]}]}",
         "/tracks/0/name: name of 31 characters is longer than 30"},
        {"character outside Latin-1", R"({"tracks": [{"name": "\u20ac", "rotation": [)" + kLevelKey + "]}]}",
         "/tracks/0/name: U+20AC cannot be stored"},
        {"falling time", OneTrack(R"("rotation": [{"time": 5, "quat": [0, 0, 0, 1]}, )" + kLevelKey + "]"),
         "/tracks/0/rotation/1/time: time 0 is below the previous key's 5"},
        {"falling seconds", OneTrack(R"("rotation": [)" + kLevelKey + R"(], "fov": [{"seconds": 1, "fov": 70}, {"seconds": 0.5, "fov": 70}])"),
         "/tracks/0/fov/1/seconds: time 15 is below the previous key's 30"},
        {"time and seconds", OneTrack(R"("rotation": [{"time": 0, "seconds": 0, "quat": [0, 0, 0, 1]}])"),
         "/tracks/0/rotation/0: has both \"time\" and \"seconds\""},
        {"quat and angles", OneTrack(R"("rotation": [{"time": 0, "quat": [0, 0, 0, 1], "angles": [0, 0, 0]}])"),
         "/tracks/0/rotation/0: has both \"quat\" and \"angles\""},
        {"no time", OneTrack(R"("rotation": [)" + kLevelKey + R"(], "position": [{"pos": [1, 2, 3]}])"),
         "/tracks/0/position/0: missing \"time\" (or \"seconds\")"},
        {"mistyped time", OneTrack(R"("rotation": [{"time": "0", "quat": [0, 0, 0, 1]}])"),
         "/tracks/0/rotation/0/time: expected a number"},
        {"short quat", OneTrack(R"("rotation": [{"time": 0, "quat": [0, 0, 1]}])"),
         "/tracks/0/rotation/0/quat: expected an array of 4 numbers"},
        {"quat far from unit length", OneTrack(R"("rotation": [{"time": 0, "quat": [0, 0, 0, 2]}])"),
         "/tracks/0/rotation/0/quat: length 2 is not 1"},
        {"number beyond float", OneTrack(R"("rotation": [)" + kLevelKey + R"(], "fov": [{"time": 0, "fov": 1e39}])"),
         "/tracks/0/fov/0/fov: 1e+39 is beyond the float range"},
        {"misspelt list", OneTrack(R"("rotation": [)" + kLevelKey + R"(], "postion": [])"),
         "/tracks/0/postion: unknown field"},
        {"no rotation keys", OneTrack(R"("rotation": [])"), "/tracks/0/rotation: a track needs a rotation key"},
        {"no tracks field", "{}", "top level: missing \"tracks\""},
        {"unknown top-level field", R"({"tracks": [], "track": []})", "/track: unknown field"},
        {"not JSON", R"({"tracks": [)", "parse error at line 1, column 13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto json = folder_.Write("case.json", c.json);
        const auto output = folder_.path() / "case.pxr";
        ExpectOneLineError(Pxr("build " + Quoted(json) + " -o " + Quoted(output)), json.string() + ": " + c.expected);
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// What build makes of "seconds" and "angles", read back by the plug-in's loader.
TEST_F(PxrTest, BuildTurnsSecondsAndAnglesIntoTimesAndQuaternions) {
    const auto json = folder_.Write("t.json", OneTrack(R"("rotation": [{"seconds": 1.5, "angles": [30, 20, 45]}])"));
    ASSERT_EQ(Pxr("build " + Quoted(json) + " -o " + Quoted(folder_.path() / "t.pxr")).status, 0);

    std::strcpy(gAnimationFolder, (folder_.path().string() + "/").c_str());
    Animation* animation = LoadAnimation("t.pxr");
    gAnimationFolder[0] = '\0';
    ASSERT_EQ(animation->trackCount, 1);
    ASSERT_EQ(animation->tracks[0].rotationCount, 1);
    const RotationKey key = animation->tracks[0].rotationKeys[0];
    FreeAnimation(animation);

    EXPECT_EQ(key.time, 45.0f);
    const HostQuat expected = pxr::QuaternionFromAngles(30, 20, 45);
    EXPECT_EQ(std::memcmp(&key.rotation, &expected, sizeof expected), 0);
}

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------

TEST_F(PxrTest, HelpListsTheCommands) {
    const Outcome outcome = Pxr("--help");
    EXPECT_EQ(outcome.status, 0);
    for (const char* command : {"info", "dump", "build", "validate"}) {
        EXPECT_NE(outcome.out.find(command), std::string::npos) << command;
    }
}

TEST_F(PxrTest, FailsWithOneLineForBadUseAndUnreadableFiles) {
    const auto missing = Quoted(folder_.path() / "missing.pxr");
    ExpectOneLineError(Pxr(""), "A subcommand is required");
    ExpectOneLineError(Pxr("build x.json"), "--output is required");
    ExpectOneLineError(Pxr("info " + missing), "missing.pxr: cannot open");
    ExpectOneLineError(Pxr("validate " + Quoted(folder_.path())), "cannot read");
    const auto truncated = folder_.Write("cut.pxr", ReadFileBytes(PX_DEMO_ANIMATION).substr(0, 100));
    ExpectOneLineError(Pxr("dump " + Quoted(truncated)), "cut.pxr: offset 100: file ends inside rotation key 3");
    ExpectOneLineError(Pxr("info " + Quoted(truncated)), "cut.pxr: offset 100: file ends inside rotation key 3");
}

// Output goes where it is asked for or the command fails: a full disk is an
// error, and build never writes through or over a file of the user's.
TEST_F(PxrTest, WritesAllOrFails) {
    const std::string dumpToFullDisk = Quoted(PXR_EXECUTABLE) + " dump " + Quoted(PX_DEMO_ANIMATION) +
                                       " >/dev/full 2>" + Quoted(folder_.path() / "stderr");
    const int status = std::system(dumpToFullDisk.c_str());
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFileBytes(folder_.path() / "stderr"), "pxr: cannot write to standard output\n");

    const auto precious = folder_.Write("precious.txt", "keep");
    std::filesystem::create_symlink(precious, folder_.path() / "out.pxr.tmp");
    const auto json = folder_.Write("in.json", Pxr("dump " + Quoted(PX_DEMO_ANIMATION)).out);
    EXPECT_EQ(Pxr("build " + Quoted(json) + " -o " + Quoted(folder_.path() / "out.pxr")).status, 0);
    EXPECT_EQ(ReadFileBytes(precious), "keep");
    EXPECT_EQ(ReadFileBytes(folder_.path() / "out.pxr"), ReadFileBytes(PX_DEMO_ANIMATION));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.path())) ++entries;
    EXPECT_EQ(entries, 6);  // stdout, stderr, precious.txt, its link, in.json, out.pxr: nothing left over
}

TEST_F(PxrTest, InfoShowsDurationsAndKeyRanges) {
    const Outcome outcome = Pxr("info " + Quoted(PX_DEMO_ANIMATION));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("track 0 \"orbit\": duration 18 s\n"
                               "  rotation: 37 keys, time 0 to 540 (0 s to 18 s)\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("  fov:      13 keys, time 0 to 180 (0 s to 6 s)\n"), std::string::npos) << outcome.out;
}

// ---------------------------------------------------------------------------
// The demo animation
// ---------------------------------------------------------------------------

TEST_F(PxrTest, DemoAnimationIsValidAndLoads) {
    const Outcome outcome = Pxr("validate " + Quoted(PX_DEMO_ANIMATION));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");

    const std::filesystem::path demo = PX_DEMO_ANIMATION;
    std::strcpy(gAnimationFolder, (demo.parent_path().string() + "/").c_str());
    Animation* animation = LoadAnimation("demo.pxr");
    gAnimationFolder[0] = '\0';
    ASSERT_EQ(animation->trackCount, 2);
    EXPECT_STREQ(animation->tracks[0].name, "orbit");
    EXPECT_STREQ(animation->tracks[1].name, "dolly_zoom");
    EXPECT_GT(animation->tracks[1].fovCount, 1);
    FreeAnimation(animation);
}

}  // namespace

// The pxr tool as authors run it: dump and build round trips, validate's
// findings, build's refusals, and the demo animation the build makes.

#include <gtest/gtest.h>
#include <sys/stat.h>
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
        {"negative rotation time",
         oneTrack().Keys(std::vector<RotationKey>{{-1, kHalfTurn}, {30, kHalfTurn}}).Int32(0).Int32(0).str(),
         "offset 18: rotation key 0 of track 0 \"t\": time -1 is below 0"},
        {"negative duration", oneTrack().Keys(std::vector<RotationKey>{{-0.5f, kHalfTurn}}).Int32(0).Int32(0).str(),
         "offset 18: rotation key 0 of track 0 \"t\": time -0.5 is below 0"},
        {"negative field-of-view time",
         oneTrack().Keys(std::vector<RotationKey>{{30, kHalfTurn}}).Int32(0).Keys(std::vector<FovKey>{{-2, 70}}).str(),
         "offset 46: field-of-view key 0 of track 0 \"t\": time -2 is below 0"},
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

// Offsets as above; the last rotation key of a two-key track is at 38.
TEST_F(PxrTest, ValidateOnlyWarnsAboutShortTracksBytesAfterTheLastTrackAndOddFieldsOfView) {
    const auto track = [](float lastTime) {
        return PxrBytes().Magic().Int32(1).Track("t", {kLevel, {lastTime, kHalfTurn}}, {}, {});
    };
    const auto fov = [](float degrees) {
        return PxrBytes().Magic().Int32(1).Track("t", {kLevel, {30, kHalfTurn}}, {}, {{0, degrees}}).str();
    };
    const struct {
        const char* what;
        std::string bytes;
        std::string warning;  // "" for none
    } cases[] = {
        {"bytes after the last track", track(30).Raw("xyz").str(),
         "offset 66: warning: 3 bytes after the last track (the plug-in ignores them)"},
        // Playback runs a track for trunc(last time / 0.03) ms; 0.03f is a little below 0.03.
        {"last key at 0", track(0).str(), "offset 38: warning: track 0 \"t\" lasts 0 (1/30 s), under 1 ms of playback"},
        {"last key at 0.03", track(0.03f).str(), "offset 38: warning: track 0 \"t\" lasts 0.03 (1/30 s)"},
        {"last key at 0.0301", track(0.0301f).str(), ""},
        {"equal times: a cut", PxrBytes().Magic().Int32(1).Track("t", {kLevel, {5, kHalfTurn}, {5, {0, 0, 0, 1}}}, {}, {}).str(), ""},
        // The field of view's value follows its count at 62 and its time at 66.
        {"field of view -10", fov(-10),
         "offset 70: warning: field-of-view key 0 of track 0 \"t\": -10 degrees lies outside 0 to 180"},
        {"field of view 0", fov(0), "offset 70: warning: field-of-view key 0 of track 0 \"t\": 0 degrees"},
        {"field of view 200", fov(200), "offset 70: warning: field-of-view key 0 of track 0 \"t\": 200 degrees"},
        {"field of view 180", fov(180), "offset 70: warning: field-of-view key 0 of track 0 \"t\": 180 degrees"},
        {"field of view 0.5", fov(0.5f), ""},
        {"field of view 179.5", fov(179.5f), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = folder_.Write("t.pxr", c.bytes);
        const Outcome outcome = Pxr("validate " + Quoted(file));
        EXPECT_EQ(outcome.status, 0);
        if (c.warning.empty()) {
            EXPECT_EQ(outcome.err, "");
            EXPECT_EQ(outcome.out, file.string() + ": ok, 1 track\n");
        } else {
            EXPECT_TRUE(outcome.err.starts_with("pxr: " + file.string() + ": " + c.warning)) << outcome.err;
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
            EXPECT_EQ(outcome.out, file.string() + ": ok, 1 track, 1 warning\n");
        }
    }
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
         "/tracks/0/fov/0/fov: 1e39 is beyond the float range"},
        {"number beyond double", OneTrack(R"("rotation": [)" + kLevelKey + R"(, {"time": 1e400, "quat": [0, 0, 0, 1]}])"),
         "/tracks/0/rotation/1/time: 1e400 is beyond the float range"},
        {"whole text a number beyond float", "-1e39", "top level: -1e39 is beyond the float range"},
        {"negative time", OneTrack(R"("rotation": [{"time": -1, "quat": [0, 0, 0, 1]}])"),
         "/tracks/0/rotation/0/time: time -1 is below 0"},
        {"negative seconds", OneTrack(R"("rotation": [)" + kLevelKey + R"(], "position": [{"seconds": -0.5, "pos": [0, 0, 0]}])"),
         "/tracks/0/position/0/seconds: time -15 is below 0"},
        {"duplicate key", R"({"tracks": [{"name": "a", "rotation": [)" + kLevelKey + R"(], "name": "b"}]})",
         "/tracks/0/name: duplicate key"},
        {"duplicate key in a later key", OneTrack(R"("rotation": [)" + kLevelKey + R"(, {"time": 1, "time": 2, "quat": [0, 0, 0, 1]}])"),
         "/tracks/0/rotation/1/time: duplicate key"},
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

// Equal times make a cut and are kept; a track that ends at once is built
// with a warning naming the time that makes it so.
TEST_F(PxrTest, BuildKeepsEqualTimesAndWarnsAboutAShortTrack) {
    const auto cut = folder_.Write("cut.json", OneTrack(R"("rotation": [)" + kLevelKey + R"(, {"time": 9, "quat": [0, 0, 0, 1]}, {"time": 9, "quat": [0, 0, 1, 0]}])"));
    const Outcome built = Pxr("build " + Quoted(cut) + " -o " + Quoted(folder_.path() / "cut.pxr"));
    EXPECT_EQ(built.status, 0);
    EXPECT_EQ(built.err, "");
    EXPECT_EQ(ReadFileBytes(folder_.path() / "cut.pxr"),
              PxrBytes().Magic().Int32(1).Track("t", {kLevel, {9, {0, 0, 0, 1}}, {9, {0, 0, 1, 0}}}, {}, {}).str());

    const auto oneKey = folder_.Write("short.json", OneTrack(R"("rotation": [)" + kLevelKey + "]"));
    const Outcome warned = Pxr("build " + Quoted(oneKey) + " -o " + Quoted(folder_.path() / "short.pxr"));
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.err, "pxr: " + oneKey.string() +
                              ": warning: /tracks/0/rotation/0/time: track lasts 0 (1/30 s), under 1 ms of playback: "
                              "the plug-in ends it on its first frame\n");
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "short.pxr"));
}

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------

TEST_F(PxrTest, HelpListsTheCommandsUnderTheToolsName) {
    const Outcome outcome = Pxr("--help");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("Usage: pxr [OPTIONS] SUBCOMMAND"), std::string::npos) << outcome.out;
    for (const char* command : {"info", "dump", "build", "validate"}) {
        EXPECT_NE(outcome.out.find(command), std::string::npos) << command;
    }
    const Outcome validate = Pxr("validate --help");
    EXPECT_NE(validate.out.find("equal times in a row are allowed"), std::string::npos) << validate.out;

    const Outcome version = Pxr("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("pxr 1.")) << version.out;
}

TEST_F(PxrTest, FailsWithOneLineForBadUseAndUnreadableFiles) {
    const auto missing = Quoted(folder_.path() / "missing.pxr");
    ExpectOneLineError(Pxr(""), "A subcommand is required");
    ExpectOneLineError(Pxr("build x.json"), "--output is required");
    ExpectOneLineError(Pxr("frobnicate x.pxr"), "pxr: unknown command \"frobnicate\"");
    ExpectOneLineError(Pxr(R"x("$(printf 'in\033[2Jfo')")x"), R"(pxr: unknown command "in\x1b[2Jfo")");  // shown, not obeyed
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

// Where build's output goes: standard output, through a link, into a pipe as
// it is, over a file keeping its permissions; never over a read-only file or a
// directory.
TEST_F(PxrTest, BuildWritesWhereTheOutputPathLeads) {
    namespace fs = std::filesystem;
    const std::string expected = ReadFileBytes(PX_DEMO_ANIMATION);
    const auto json = folder_.Write("in.json", Pxr("dump " + Quoted(PX_DEMO_ANIMATION)).out);
    const auto build = [&](const fs::path& output) { return Pxr("build " + Quoted(json) + " -o " + Quoted(output)); };

    const fs::path previous = fs::current_path();
    fs::current_path(folder_.path());  // where a file named "-" would appear
    const Outcome toStdout = Pxr("build " + Quoted(json) + " -o -");
    fs::current_path(previous);
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, expected);
    EXPECT_FALSE(fs::exists(folder_.path() / "-"));

    const auto target = folder_.Write("target.pxr", "old");
    fs::create_symlink("target.pxr", folder_.path() / "link.pxr");
    EXPECT_EQ(build(folder_.path() / "link.pxr").status, 0);
    EXPECT_TRUE(fs::is_symlink(folder_.path() / "link.pxr"));
    EXPECT_EQ(ReadFileBytes(target), expected);

    const auto kept = folder_.Write("kept.pxr", "old");
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(build(kept).status, 0);
    EXPECT_EQ(ReadFileBytes(kept), expected);
    EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const auto readOnly = folder_.Write("read-only.pxr", "old");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    ExpectOneLineError(build(readOnly), "read-only.pxr: is read-only, not replaced");
    EXPECT_EQ(ReadFileBytes(readOnly), "old");
    EXPECT_EQ(fs::status(readOnly).permissions(), fs::perms::owner_read | fs::perms::group_read);

    fs::create_directory(folder_.path() / "folder.pxr");
    ExpectOneLineError(build(folder_.path() / "folder.pxr"), "folder.pxr: is a directory, not written");
    EXPECT_TRUE(fs::is_directory(folder_.path() / "folder.pxr"));

    // A pipe stays a pipe and its reader gets the bytes; were it replaced, the
    // reader would wait in vain and time out.
    const auto pipe = folder_.path() / "pipe.pxr";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto received = folder_.path() / "received";
    const std::string readerAndBuild = "sh -c " + Quoted("timeout 10 cat " + Quoted(pipe) + " >" + Quoted(received) +
                                                         " & reader=$!; " + Quoted(PXR_EXECUTABLE) + " build " +
                                                         Quoted(json) + " -o " + Quoted(pipe) + "; built=$?; wait $reader; exit $built");
    EXPECT_EQ(std::system(readerAndBuild.c_str()), 0);
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
    EXPECT_EQ(ReadFileBytes(received), expected);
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

TEST_F(PxrTest, InfoNamesTimesThatAreNotFinite) {
    const auto file = folder_.Write("t.pxr", PxrBytes()
                                                 .Magic()
                                                 .Int32(1)
                                                 .Track("t", {kLevel, {INFINITY, kHalfTurn}}, {{NAN, 0, 0, 0}}, {})
                                                 .str());
    const Outcome outcome = Pxr("info " + Quoted(file));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("track 0 \"t\": no duration: the last rotation key's time inf is not a finite number\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("  rotation: 2 keys, time 0 to inf (0 s to inf s); 1 time is not a finite number\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("  position: 1 key, time nan to nan (nan s to nan s); 1 time is not a finite number\n"),
              std::string::npos)
        << outcome.out;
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
    ASSERT_EQ(animation->trackCount, 3);
    EXPECT_STREQ(animation->tracks[0].name, "orbit");
    EXPECT_STREQ(animation->tracks[1].name, "dolly_zoom");
    EXPECT_GT(animation->tracks[1].fovCount, 1);
    // Five poses smoothed at 30 keys a second over 8 s.
    EXPECT_STREQ(animation->tracks[2].name, "crane");
    EXPECT_EQ(animation->tracks[2].positionCount, 241);
    FreeAnimation(animation);
}

}  // namespace

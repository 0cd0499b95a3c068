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
#include <utility>
#include <vector>

#include "animation/animation.h"
#include "pxr_cases.h"
#include "pxr_json.h"
#include "pxr_test_files.h"
#include "rotation.h"

namespace {

// ---------------------------------------------------------------------------
// Running pxr
// ---------------------------------------------------------------------------

struct Outcome {
    // The exit code, or -1 when the wait status shows no normal exit, so a run ended by a signal
    // cannot pass for success.
    int status;
    std::string out;
    std::string err;
};

// Makes one shell word of a path. Inside single quotes the shell expands nothing, so only a single
// quote needs care: it closes the quoting, adds an escaped quote and opens it again. The name it's
// becomes 'it'\''s'.
std::string Quoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (const char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// GoogleTest builds a new fixture object for each TEST_F, so tests share no state through folder_.
// Within one test, all calls of Pxr and DumpThenBuild work in the same folder and reuse the same
// file names.
class PxrTest : public ::testing::Test {
protected:
    // Runs pxr with arguments already quoted for the shell.
    Outcome Pxr(const std::string& arguments) {
        // Both capture files are overwritten by the next call. An Outcome holds their contents as
        // strings, so an earlier one stays usable. They also count as entries of the folder, which
        // WritesAllOrFails relies on.
        const auto out = folder_.path() / "stdout";
        const auto err = folder_.path() / "stderr";
        // The shell parses `arguments` as it stands, so callers must pass paths through Quoted.
        // Standard input comes from /dev/null, so a command that reads it meets the end at once
        // instead of waiting on a terminal.
        const std::string command =
            Quoted(PXR_EXECUTABLE) + " " + arguments + " >" + Quoted(out) + " 2>" + Quoted(err) + " </dev/null";
        const int status = std::system(command.c_str());
        // std::system returns only after the shell has ended, so both files are complete when they
        // are read here.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(out), ReadFileBytes(err)};
    }

    // dump, then build from what dump wrote: the bytes that come back.
    std::string DumpThenBuild(const std::string& bytes) {
        const auto original = folder_.Write("original.pxr", bytes);
        const Outcome dump = Pxr("dump " + Quoted(original));
        // EXPECT, not ASSERT: GoogleTest's ASSERT macros return without a value and so do not
        // compile in a function that returns a string. After a failure the steps below still run.
        EXPECT_EQ(dump.status, 0) << dump.err;
        const auto json = folder_.Write("dumped.json", dump.out);
        // The path is the same for each call, so from the second round trip of a test on, build
        // replaces an existing file.
        const auto rebuilt = folder_.path() / "rebuilt.pxr";
        const Outcome build = Pxr("build " + Quoted(json) + " -o " + Quoted(rebuilt));
        EXPECT_EQ(build.status, 0) << build.err;
        return ReadFileBytes(rebuilt);
    }

    TempFolder folder_;
};

// One line on stderr and a failing exit status, the line naming `expected`.
void ExpectOneLineError(const Outcome& outcome, const std::string& expected) {
    // Any status but 0 will do, including the -1 of an abnormal end. Tests that care about the
    // exact code check it themselves.
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.err.find(expected), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with("pxr: ")) << outcome.err;
    // Counting line ends rejects both a second message and a line that is not finished with a
    // newline.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
}

using pxr_cases::kLevel;

// ---------------------------------------------------------------------------
// dump then build
// ---------------------------------------------------------------------------

TEST_F(PxrTest, DumpThenBuildGivesBackTheSameBytes) {
    const auto cases = pxr_cases::RoundTrip(ReadFileBytes(PX_DEMO_ANIMATION));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = folder_.Write("case.pxr", c.bytes);
        // Checked first, because a file that pxr refuses would make the round trip below fail for
        // an unrelated reason. ASSERT ends the whole test, so the remaining cases are not run.
        ASSERT_EQ(Pxr("validate " + Quoted(file)).status, 0) << "the case must be a valid file";
        EXPECT_EQ(DumpThenBuild(c.bytes), c.bytes);
    }
}

// ---------------------------------------------------------------------------
// validate
// ---------------------------------------------------------------------------

TEST_F(PxrTest, ValidateReportsEachProblemWithItsOffset) {
    const auto cases = pxr_cases::ValidateErrors(ReadFileBytes(PX_DEMO_ANIMATION));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = folder_.Write("case.pxr", c.bytes);
        const Outcome outcome = Pxr("validate " + Quoted(file));
        EXPECT_EQ(outcome.status, 1);
        // A search, not a comparison: the expected text has to follow the file's path directly,
        // but other findings may stand before or after it.
        EXPECT_NE(outcome.err.find("pxr: " + file.string() + ": " + c.expected), std::string::npos) << outcome.err;
        // A refused file must not get the "ok" summary that valid files get on standard output.
        EXPECT_EQ(outcome.out, "");
    }
}

// Offsets as in the cases; the last rotation key of a two-key track is at 38.
TEST_F(PxrTest, ValidateOnlyWarnsAboutShortTracksBytesAfterTheLastTrackAndOddFieldsOfView) {
    const auto cases = pxr_cases::ValidateWarnings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = folder_.Write("t.pxr", c.bytes);
        const Outcome outcome = Pxr("validate " + Quoted(file));
        // Warnings leave the exit status at 0, so a script that looks only at the status accepts
        // these files.
        EXPECT_EQ(outcome.status, 0);
        // An empty `expected` marks a case that must pass without a warning; its whole output is
        // then compared.
        if (c.expected.empty()) {
            EXPECT_EQ(outcome.err, "");
            EXPECT_EQ(outcome.out, file.string() + ": ok, 1 track\n");
        } else {
            EXPECT_TRUE(outcome.err.starts_with("pxr: " + file.string() + ": " + c.expected)) << outcome.err;
            // `expected` is only the beginning of the message. The count of line ends is what
            // rules out a second warning.
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
            EXPECT_EQ(outcome.out, file.string() + ": ok, 1 track, 1 warning\n");
        }
    }
}

// ---------------------------------------------------------------------------
// build
// ---------------------------------------------------------------------------

TEST_F(PxrTest, BuildRefusesWithTheJsonPathOfTheCulprit) {
    const auto cases = pxr_cases::BuildRefusals();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto json = folder_.Write("case.json", c.bytes);
        const auto output = folder_.path() / "case.pxr";
        ExpectOneLineError(Pxr("build " + Quoted(json) + " -o " + Quoted(output)), json.string() + ": " + c.expected);
        // A refusal leaves no output behind, not even a partial file. Since the cases share this
        // path, each one also starts without an old file there.
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// Windows editors save UTF-16 ("Unicode" in Notepad) or put a mark before
// UTF-8: each gives the file the plain UTF-8 text gives, its name in Latin-1.
TEST_F(PxrTest, BuildReadsUtf16AndUtf8WithAByteOrderMark) {
    // Put together byte by byte, not taken from a build of the UTF-8 text, so that the plain
    // encoding is tested as well. In Latin-1 the last letter of the name is the single byte E9,
    // where UTF-8 would need two. The key at time 30 lies at one second.
    const std::string expected =
        PxrBytes().Magic().Int32(1).Track("caf\xE9", {kLevel, {30, {0, 0, 0, 1}}}, {}, {}).str();
    for (const auto& c : pxr_cases::Encodings()) {
        SCOPED_TRACE(c.what);
        const auto json = folder_.Write("case.json", c.bytes);
        const auto output = folder_.path() / "case.pxr";
        const Outcome outcome = Pxr("build " + Quoted(json) + " -o " + Quoted(output));
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(ReadFileBytes(output), expected);
    }
}

// What build makes of "seconds" and "angles", read back by the plug-in's loader.
TEST_F(PxrTest, BuildTurnsSecondsAndAnglesIntoTimesAndQuaternions) {
    const auto json = folder_.Write("t.json", pxr_cases::kSecondsAndAngles);
    ASSERT_EQ(Pxr("build " + Quoted(json) + " -o " + Quoted(folder_.path() / "t.pxr")).status, 0);

    // The loader is given a bare file name and finds the folder through this global, hence the
    // slash at the end.
    std::strcpy(gAnimationFolder, (folder_.path().string() + "/").c_str());
    Animation* animation = LoadAnimation("t.pxr");
    // Cleared before the first ASSERT, which may leave the test early; otherwise later tests in
    // this process would still see this folder.
    gAnimationFolder[0] = '\0';
    ASSERT_EQ(animation->trackCount, 1);
    ASSERT_EQ(animation->tracks[0].rotationCount, 1);
    // A copy, because the key is still needed after FreeAnimation below.
    const RotationKey key = animation->tracks[0].rotationKeys[0];
    FreeAnimation(animation);

    // Times are stored in 1/30 s: 1.5 s * 30 = 45.
    EXPECT_EQ(key.time, 45.0f);
    // The arguments are pitch, roll and yaw in degrees, in that order.
    const HostQuat expected = pxr::QuaternionFromAngles(30, 20, 45);
    // Compared bit by bit, without a tolerance: the build has to store just the floats that
    // QuaternionFromAngles returns. Even 0 and -0 would count as different.
    EXPECT_EQ(std::memcmp(&key.rotation, &expected, sizeof expected), 0);
}

// Equal times make a cut and are kept; a track that ends at once is built
// with a warning naming the time that makes it so.
TEST_F(PxrTest, BuildKeepsEqualTimesAndWarnsAboutAShortTrack) {
    const auto cut = folder_.Write("cut.json", pxr_cases::kCut);
    const Outcome built = Pxr("build " + Quoted(cut) + " -o " + Quoted(folder_.path() / "cut.pxr"));
    EXPECT_EQ(built.status, 0);
    EXPECT_EQ(built.err, "");
    // Both keys at time 9 must survive in the order given, no turn before the half turn about z,
    // since their order decides which side of the cut each belongs to.
    EXPECT_EQ(ReadFileBytes(folder_.path() / "cut.pxr"),
              PxrBytes().Magic().Int32(1).Track("t", {kLevel, {9, {0, 0, 0, 1}}, {9, {0, 0, 1, 0}}}, {}, {}).str());

    const auto oneKey = folder_.Write("short.json", pxr_cases::kShort);
    const Outcome warned = Pxr("build " + Quoted(oneKey) + " -o " + Quoted(folder_.path() / "short.pxr"));
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.err, "pxr: " + oneKey.string() +
                              ": warning: /tracks/0/rotation/0/time: track lasts 0 (1/30 s), under 1 ms of playback: "
                              "the plug-in ends it on its first frame\n");
    // Unlike a refusal, a warning does not keep the file from being written.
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
    // The missing option is what gets reported, not the input file, although x.json is not created
    // by this test.
    ExpectOneLineError(Pxr("build x.json"), "--output is required");
    ExpectOneLineError(Pxr("frobnicate x.pxr"), "pxr: unknown command \"frobnicate\"");
    // The double quotes let the shell run printf, which turns \033 into a real escape byte in the
    // argument. pxr has to print that byte as the four characters \x1b, or a terminal would clear
    // its screen. The raw string needs the delimiter x because its text contains a parenthesis
    // followed by a double quote, which would end a plain one.
    ExpectOneLineError(Pxr(R"x("$(printf 'in\033[2Jfo')")x"), R"(pxr: unknown command "in\x1b[2Jfo")");  // shown, not obeyed
    ExpectOneLineError(Pxr("info " + missing), "missing.pxr: cannot open");
    // Linux lets a directory be opened for reading and fails only on the read, hence "cannot read"
    // here and "cannot open" for the missing file above.
    ExpectOneLineError(Pxr("validate " + Quoted(folder_.path())), "cannot read");
    // Only the first 100 bytes are kept, so the offset reported below is the length of the file.
    // dump and info must report the same error for it.
    const auto truncated = folder_.Write("cut.pxr", ReadFileBytes(PX_DEMO_ANIMATION).substr(0, 100));
    ExpectOneLineError(Pxr("dump " + Quoted(truncated)), "cut.pxr: offset 100: file ends inside rotation key 3");
    ExpectOneLineError(Pxr("info " + Quoted(truncated)), "cut.pxr: offset 100: file ends inside rotation key 3");
}

// Output goes where it is asked for or the command fails: a full disk is an
// error, and build never writes through or over a file of the user's.
TEST_F(PxrTest, WritesAllOrFails) {
    // Run without Pxr, which would send standard output to a file. On Linux each write to
    // /dev/full fails as if the disk had no space left.
    const std::string dumpToFullDisk = Quoted(PXR_EXECUTABLE) + " dump " + Quoted(PX_DEMO_ANIMATION) +
                                       " >/dev/full 2>" + Quoted(folder_.path() / "stderr");
    const int status = std::system(dumpToFullDisk.c_str());
    EXPECT_NE(WEXITSTATUS(status), 0);
    // Read before the next call of Pxr, which writes to the same stderr file.
    EXPECT_EQ(ReadFileBytes(folder_.path() / "stderr"), "pxr: cannot write to standard output\n");

    const auto precious = folder_.Write("precious.txt", "keep");
    // A build that used out.pxr.tmp as its temporary file would write through this link into
    // precious.txt. The build must succeed all the same and leave both alone.
    std::filesystem::create_symlink(precious, folder_.path() / "out.pxr.tmp");
    const auto json = folder_.Write("in.json", Pxr("dump " + Quoted(PX_DEMO_ANIMATION)).out);
    EXPECT_EQ(Pxr("build " + Quoted(json) + " -o " + Quoted(folder_.path() / "out.pxr")).status, 0);
    EXPECT_EQ(ReadFileBytes(precious), "keep");
    EXPECT_EQ(ReadFileBytes(folder_.path() / "out.pxr"), ReadFileBytes(PX_DEMO_ANIMATION));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.path())) ++entries;
    // A test step that adds a file to the folder has to change this number. The iterator does not
    // report the entries "." and "..".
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
    // The child process inherits this directory. PXR_EXECUTABLE and the folder's path must
    // therefore be absolute, as the command is resolved from here. The old directory is restored
    // before any check, since it belongs to the whole process.
    fs::current_path(folder_.path());  // where a file named "-" would appear
    const Outcome toStdout = Pxr("build " + Quoted(json) + " -o -");
    fs::current_path(previous);
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, expected);
    EXPECT_FALSE(fs::exists(folder_.path() / "-"));

    const auto target = folder_.Write("target.pxr", "old");
    // The link's target is relative and so resolved from the link's own folder, not from the
    // current directory.
    fs::create_symlink("target.pxr", folder_.path() / "link.pxr");
    EXPECT_EQ(build(folder_.path() / "link.pxr").status, 0);
    // Had build replaced the link itself by a file, the bytes read through it would be right but
    // target.pxr would still say "old". Hence both checks.
    EXPECT_TRUE(fs::is_symlink(folder_.path() / "link.pxr"));
    EXPECT_EQ(ReadFileBytes(target), expected);

    const auto kept = folder_.Write("kept.pxr", "old");
    // Mode 0640 differs from the 0644 that a new file gets under the common umask of 022, so a
    // file replaced without copying its permissions would show.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(build(kept).status, 0);
    EXPECT_EQ(ReadFileBytes(kept), expected);
    EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const auto readOnly = folder_.Write("read-only.pxr", "old");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    // On POSIX, replacing a file by renaming another over it needs write permission on the folder,
    // not on the file. The refusal therefore has to come from pxr itself.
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
    // The reader starts in the background because opening a pipe for writing normally blocks until
    // someone opens it for reading. `wait` makes sure that `received` is complete before it is
    // compared, and `exit $built` passes on build's status, not the reader's. The inner paths are
    // quoted twice, once for each of the two shells that parse the command.
    const std::string readerAndBuild = "sh -c " + Quoted("timeout 10 cat " + Quoted(pipe) + " >" + Quoted(received) +
                                                         " & reader=$!; " + Quoted(PXR_EXECUTABLE) + " build " +
                                                         Quoted(json) + " -o " + Quoted(pipe) + "; built=$?; wait $reader; exit $built");
    // The raw wait status is 0 only for a normal exit with code 0, so it needs no unpacking here.
    EXPECT_EQ(std::system(readerAndBuild.c_str()), 0);
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
    EXPECT_EQ(ReadFileBytes(received), expected);
}

TEST_F(PxrTest, InfoShowsDurationsAndKeyRanges) {
    const Outcome outcome = Pxr("info " + Quoted(PX_DEMO_ANIMATION));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The duration is the time of the last rotation key, 540 / 30 = 18 s; the field-of-view keys
    // checked below end earlier, at 180 / 30 = 6 s, without shortening it.
    EXPECT_NE(outcome.out.find("track 0 \"orbit\": duration 18 s\n"
                               "  rotation: 73 keys, time 0 to 540 (0 s to 18 s)\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("  fov:      13 keys, time 0 to 180 (0 s to 6 s)\n"), std::string::npos) << outcome.out;
}

TEST_F(PxrTest, InfoNamesTimesThatAreNotFinite) {
    const auto file = folder_.Write("t.pxr", pxr_cases::NotFiniteTimes());
    const Outcome outcome = Pxr("info " + Quoted(file));
    // info describes such a file instead of refusing it, so the status stays 0.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The duration comes from the last rotation key; as that time is infinite, a reason stands in
    // its place.
    EXPECT_NE(outcome.out.find("track 0 \"t\": no duration: the last rotation key's time inf is not a finite number\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("  rotation: 2 keys, time 0 to inf (0 s to inf s); 1 time is not a finite number\n"),
              std::string::npos)
        << outcome.out;
    // With a single key, its time is both ends of the range, so nan appears twice.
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
    // Warnings would leave the status at 0, so only an empty stderr shows that the demo has none.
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
    // 8 s at 30 keys a second are 240 steps, and the key at the start makes 241.
    EXPECT_EQ(animation->tracks[2].positionCount, 241);
    FreeAnimation(animation);
}

// Our own tracks start at the pose where the free camera is, so that Load
// and Play do not move it: the first rotation key is no turn, the first
// position key no offset, both at 0. (The demo's orbit tilted the camera 14
// degrees down on Load, and its crane 8 degrees and 2 units up.)
TEST_F(PxrTest, OurTracksStartWhereTheFreeCameraIs) {
    // The demo is read as a finished .pxr, while the example goes through the JSON build, so what
    // is checked for it are the keys after smoothing, not those written in the text.
    std::vector<std::pair<std::string, pxr::File>> files = {
        {"demo.pxr", pxr::Parse(ReadFileBytes(PX_DEMO_ANIMATION)).file},
        {"smooth_example.json", pxr::FromJsonText(ReadFileBytes(PX_SMOOTH_EXAMPLE))}};
    for (const auto& [name, file] : files) {
        for (const pxr::Track& track : file.tracks) {
            SCOPED_TRACE(name + " " + track.name);
            // front() on an empty vector is undefined, so the test has to stop here if there are
            // no keys.
            ASSERT_FALSE(track.rotation.empty());
            const RotationKey& turn = track.rotation.front();
            EXPECT_EQ(turn.time, 0.0f);
            EXPECT_EQ(turn.rotation.x, 0.0f);
            EXPECT_EQ(turn.rotation.y, 0.0f);
            EXPECT_EQ(turn.rotation.z, 0.0f);
            // The quaternion (0, 0, 0, -1) is the same rotation but would fail here: the keys must
            // hold the form with w = 1.
            EXPECT_EQ(turn.rotation.w, 1.0f);
            ASSERT_FALSE(track.position.empty());
            const PositionKey& offset = track.position.front();
            EXPECT_EQ(offset.time, 0.0f);
            EXPECT_EQ(offset.x, 0.0f);
            EXPECT_EQ(offset.y, 0.0f);
            EXPECT_EQ(offset.z, 0.0f);
        }
    }
}

}  // namespace

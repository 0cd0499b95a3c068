// The path editor's file: exact round trips, damaged and hand-edited files
// loading what they can with a note for each skipped line, and `pxr build`
// making the track from it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "camera_path.h"
#include "path_file.h"
#include "pxr_test_files.h"
#include "rotation.h"

namespace {

using pxr::CameraPath;
using pxr::PathFileRead;
using pxr::PathNode;

// Compares the stored bytes, since == would call 0 and -0 equal and so miss a sign lost on the way
// through the text.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Checks a whole path field by field, with floats compared bit for bit. The ASSERT on the node
// counts returns from this helper only, not from the calling test; it keeps the loop from indexing
// past the end of b.nodes when b is shorter.
void ExpectSamePath(const CameraPath& a, const CameraPath& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.options.timing, b.options.timing);
    EXPECT_TRUE(SameBits(a.options.totalSeconds, b.options.totalSeconds));
    EXPECT_TRUE(SameBits(a.options.easeIn, b.options.easeIn));
    EXPECT_TRUE(SameBits(a.options.easeOut, b.options.easeOut));
    EXPECT_EQ(a.options.smooth, b.options.smooth);
    EXPECT_EQ(a.options.shortTurns, b.options.shortTurns);
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (size_t i = 0; i < a.nodes.size(); ++i) {
        const PathNode &n = a.nodes[i], &m = b.nodes[i];
        // Both arrays list the fields in the same order, so the value number in a failure message
        // names the field: 0 to 2 are the position, 3 to 6 the rotation, 7 the field of view, 8
        // the seconds and 9 the hold.
        const float x[] = {n.position.x, n.position.y, n.position.z, n.rotation.x, n.rotation.y,
                           n.rotation.z, n.rotation.w, n.fov, n.seconds, n.hold};
        const float y[] = {m.position.x, m.position.y, m.position.z, m.rotation.x, m.rotation.y,
                           m.rotation.z, m.rotation.w, m.fov, m.seconds, m.hold};
        for (size_t k = 0; k < std::size(x); ++k) EXPECT_TRUE(SameBits(x[k], y[k])) << "node " << i << " value " << k;
    }
}

// Builds a path that is hard to write as text. The name holds the characters its quoted form has
// to escape, a # that must not start a comment inside quotes, a lone byte above ASCII and a
// control character. The options differ from the ones a new CameraPath is written with, so an
// option line lost in writing or reading shows up as a difference.
CameraPath Awkward() {
    CameraPath path;
    path.name = "a \"take\" \\ #1 \xE9\x01";
    path.options.timing = pxr::PathTiming::kEvenSpeed;
    path.options.totalSeconds = 12.345678f;
    path.options.easeIn = 0.1f;
    path.options.easeOut = 1.0f / 3;
    path.options.smooth = false;
    path.options.shortTurns = false;
    // Floats that decimal text rounds easily: a third, a tenth, the largest
    // float, the smallest denormal, -0, and a quaternion only close to unit.
    path.nodes.push_back({{1.0f / 3, -0.0f, 3.4028235e38f}, pxr::QuaternionFromAngles(-12.5, 3, 271), 0.1f, 0.3f, 0});
    // Sits on the edges of what the reader takes without a note. 179.99998f is the largest float
    // below 180, 3600 is the full hour still allowed, and the quaternion's length is about 1.0002,
    // which must be accepted and also kept as it is, not normalized. 16777217 has no float of its
    // own and is already 16777216 here.
    path.nodes.push_back({{1e-45f, -2461.7812f, 16777217.0f}, {0.5f, 0.5f, 0.5f, 0.5004f}, 179.99998f, 3600, 1e-7f});
    path.nodes.push_back({{-100.125f, 7, 8}, pxr::QuaternionFromAngles(89.9, -170, 0.01), 35.5f, 0, 2});
    return path;
}

// Goes from path to text and back, then writes the text again: equal text shows that saving a
// loaded file leaves it unchanged. Calling notes.front() in the message is fine because gtest
// evaluates the message only on failure, which here means there is a note.
TEST(PathFile, RoundTripsEveryBitOfEveryNode) {
    const CameraPath path = Awkward();
    const std::string text = pxr::WritePathFile(path);
    const PathFileRead read = pxr::ReadPathFile(text);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.notes.empty()) << read.notes.front();
    ExpectSamePath(read.path, path);
    EXPECT_EQ(pxr::WritePathFile(read.path), text);
    EXPECT_TRUE(pxr::IsPathFile(text));
}

// Pins the writer's exact output, comment lines included. Only the name and one node are set, so
// the option lines also pin the defaults of a new CameraPath. Numbers come out in short form: -3
// without decimals, 0.70710677 with just the digits that float needs.
TEST(PathFile, IsTextAPersonCanRead) {
    CameraPath path;
    path.name = "walk";
    path.nodes.push_back({{12.5f, -3, 4.25f}, {0, 0, 0.70710677f, 0.70710677f}, 70, 2, 0});
    EXPECT_EQ(pxr::WritePathFile(path),
              "pxrpath 1\n"
              "# A camera path: its nodes in world coordinates, and how the way through them is shaped.\n"
              "# pxr build makes the track from this file.\n"
              "name \"walk\"\n"
              "timing segments\n"
              "total 10\n"
              "ease 0 0\n"
              "smooth on\n"
              "short-turns on\n"
              "# node: position x y z, rotation x y z w, field of view, seconds to the next node, hold\n"
              "node 12.5 -3 4.25 0 0 0.70710677 0.70710677 70 2 0\n");
}

// The ending .pxr is replaced whatever its case, and a name without it gets the new ending added.
// "pxr" alone has no dot, so it counts as the name and not as an ending.
TEST(PathFile, NameBesideTheAnimation) {
    EXPECT_EQ(pxr::PathFileName("take.pxr"), "take.pxrpath");
    EXPECT_EQ(pxr::PathFileName("TAKE.PXR"), "TAKE.pxrpath");
    EXPECT_EQ(pxr::PathFileName("my take.pxr"), "my take.pxrpath");
    EXPECT_EQ(pxr::PathFileName("take"), "take.pxrpath");
    EXPECT_EQ(pxr::PathFileName("pxr"), "pxr.pxrpath");
}

// A file with two good nodes and the lines `damage` puts between them.
std::string TwoNodesAround(const std::string& damage) {
    return "pxrpath 1\nname \"t\"\nnode 1 2 3 0 0 0 1 70 2 0\n" + damage + "node 4 5 6 0 0 0 1 60 1 0\n";
}

TEST(PathFile, ReadsWhatItCanOfADamagedFile) {
    // 2005 bytes before the line end, well over the 1024 the reader takes in one line.
    const std::string longLine = "node " + std::string(2000, '1') + "\n";
    struct Case {
        std::string what, bytes;
        // Nodes expected to load: 2 when the damaged lines give none, 3 when a damaged node is
        // kept with replaced values.
        size_t nodes;
        std::vector<std::string> notes;  // each expected note holds this text, in order
    };
    // A node whose position or rotation can't be read is dropped, while a bad field of view, time
    // or hold is replaced and the pose kept. 1e39 counts as not finite because it is beyond the
    // largest float, about 3.4e38. The binary case gives its length, 10, because the bytes contain
    // zeros that would otherwise end the string.
    const std::vector<Case> cases = {
        {"windows line ends, a byte order mark, tabs, comments and a plus sign",
         "\xEF\xBB\xBFpxrpath 1\r\n# mine\r\n\tname \"t\" # kept\r\nnode 1\t2 3 0 0 0 1 70 +2 0 # there\r\n"
         "  node 4 5 6 0 0 0 1 60 1 0\r\nsmooth off\r\n",
         2,
         {}},
        {"cut short in a node", TwoNodesAround("") + "node 7 8 9 0 0 0", 2, {"line 5: a node is 10 numbers"}},
        {"cut short with no line end", TwoNodesAround("").substr(0, TwoNodesAround("").size() - 1), 2, {}},
        {"a word that is not a number", TwoNodesAround("node 1 2 x 0 0 0 1 70 2 0\n"), 2,
         {"line 4: \"x\" is not a finite number: node skipped"}},
        {"not finite", TwoNodesAround("node 1 2 nan 0 0 0 1 70 2 0\nnode 1 2 1e39 0 0 0 1 70 2 0\n"), 2,
         {"line 4: \"nan\" is not a finite number", "line 5: \"1e39\" is not a finite number"}},
        {"a decimal comma", TwoNodesAround("node 1,5 2 3 0 0 0 1 70 2 0\n"), 2, {"line 4: \"1,5\" is not a finite"}},
        {"not a rotation", TwoNodesAround("node 1 2 3 0 0 0 2 70 2 0\n"), 2,
         {"line 4: the rotation's quaternion has length 2, not 1: node skipped"}},
        {"values out of range keep the pose", TwoNodesAround("node 1 2 3 0 0 0 1 0 -1 4000\n"), 3,
         {"line 4: node 2's field of view 0 is not between 0 and 180: 70 taken",
          "line 4: node 2's seconds to the next node, -1, are not from 0 to an hour: 1 s taken",
          "line 4: node 2's hold of 4000 s is not from 0 to an hour: none taken"}},
        {"a line too long", TwoNodesAround(longLine), 2, {"line 4: longer than 1024 bytes, skipped"}},
        {"unknown lines and bad options",
         TwoNodesAround("speed 3\ntiming fast\ntotal 0\nease 1\nsmooth yes\nname t\nname \"a\\qb\"\n"), 2,
         {"line 4: \"speed\" is not a line of a path file", "line 5: timing is \"segments\" or \"even\"",
          "line 6: the total is a number of seconds above 0", "line 7: ease is two numbers", "line 8: smooth is \"on\"",
          "line 9: the name must be in double quotes", "line 10: the name has a backslash"}},
        {"a name too long, given twice",
         TwoNodesAround("name \"" + std::string(40, 'n') + "\"\ntiming even\ntiming segments\n"), 2,
         {"line 4: a second name line (the first is line 2): this one counts", "line 4: the name is 40 bytes long: cut to 30",
          "line 6: a second timing line (the first is line 5)"}},
        {"binary junk", TwoNodesAround(std::string("\0\x01\xFF\xFEnode\0\n", 10) + "\x80\x81\n"), 2,
         {"line 4: \"\\x00\\x01\\xff\\xfenode\\x00\" is not a line", "line 5: \"\\x80\\x81\" is not a line"}},
        {"a newer version", "pxrpath 7\nwings on\nnode 1 2 3 0 0 0 1 70 2 0\n", 1,
         {"line 1: the file is of version 7, newer than this reader's 1", "line 2: \"wings\" is not a line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PathFileRead read = pxr::ReadPathFile(c.bytes);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.path.nodes.size(), c.nodes);
        // The counts must match before the loop below indexes both lists; an extra note fails the
        // case too. Here the message needs its check for empty, as this can fail with no notes at
        // all.
        ASSERT_EQ(read.notes.size(), c.notes.size()) << (read.notes.empty() ? "" : read.notes.front());
        for (size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_NE(read.notes[i].find(c.notes[i]), std::string::npos) << read.notes[i];
            // Bytes quoted from the file must not break a note over several lines.
            EXPECT_EQ(read.notes[i].find('\n'), std::string::npos);
        }
    }
    // The good nodes themselves came through.
    const PathFileRead read = pxr::ReadPathFile(cases[0].bytes);
    // The first case again, now by value: the comment after the name is cut off, "smooth off"
    // counts though it follows the nodes, and +2 reads as 2.
    EXPECT_EQ(read.path.name, "t");
    EXPECT_FALSE(read.path.options.smooth);
    EXPECT_EQ(read.path.nodes[0].seconds, 2);
    EXPECT_EQ(read.path.nodes[1].position.z, 6);
    EXPECT_EQ(read.path.nodes[1].fov, 60);
}

// Input is refused outright when its first line does not name the format with a version, or when
// no node survives. A newer version number is not among these: it loads with a note, as tested
// above. When a bad line cost the last node, the error carries that line's note in parentheses.
TEST(PathFile, RefusesWhatHoldsNothingToLoad) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "the file is empty"},
        {"{\"tracks\": []}", "not a camera path file: its first line is not \"pxrpath 1\""},
        {std::string("PXR1\x01\0\0\0", 8), "not a camera path file"},
        {"\xFF\xFEp\0x\0r\0", "UTF-16 text, which a path file is not: save it as UTF-8"},
        {"pxrpath\nnode 1 2 3 0 0 0 1 70 2 0\n", "line 1: the version of the file is not a whole number from 1 on"},
        {"pxrpath one\n", "line 1: the version"},
        {"pxrpath 1\nname \"empty\"\n", "the file holds no node that can be read"},
        {"pxrpath 1\nnode 1 2\n", "the file holds no node that can be read (line 2: a node is 10 numbers"},
    };
    for (const auto& [bytes, error] : cases) {
        SCOPED_TRACE(error);
        const PathFileRead read = pxr::ReadPathFile(bytes);
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.error.find(error), std::string::npos) << read.error;
        EXPECT_EQ(read.error.find('\n'), std::string::npos);
    }
}

TEST(PathFile, BoundsNodesAndNotes) {
    std::string text = "pxrpath 1\n";
    for (size_t i = 0; i < pxr::kMostPathNodes + 5; ++i) text += "node 1 2 3 0 0 0 1 70 2 0\n";
    for (int i = 0; i < 30; ++i) text += "junk\n";
    const PathFileRead read = pxr::ReadPathFile(text);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.path.nodes.size(), pxr::kMostPathNodes);
    // 20 notes of junk lines; the other 10 and the one on the nodes beyond the bound counted.
    ASSERT_EQ(read.notes.size(), pxr::kMostPathNotes + 1);
    EXPECT_EQ(read.notes[0], "line 1007: \"junk\" is not a line of a path file: skipped");
    EXPECT_EQ(read.notes.back(), "and 11 more notes");
}

TEST(PathFile, SaysWhereNodesBeyondTheBoundBegin) {
    std::string text = "pxrpath 1\n";
    for (size_t i = 0; i < pxr::kMostPathNodes + 3; ++i) text += "node 1 2 3 0 0 0 1 70 2 0\n";
    const PathFileRead read = pxr::ReadPathFile(text);
    ASSERT_EQ(read.notes.size(), 1u);
    EXPECT_EQ(read.notes[0], "line 1002: 3 nodes from here on beyond the 1000 a path holds, skipped");
}

// ---------------------------------------------------------------------------
// pxr build of a path file
// ---------------------------------------------------------------------------

struct ToolRun {
    // The tool's exit code, or -1 if it did not exit normally.
    int status;
    std::string err;
};

// Runs the real executable through the shell, with input and output named relative to the folder.
// The single quotes allow spaces in paths, but a path must not contain a single quote itself. Each
// run overwrites the same stderr file, so the text returned belongs to that run alone. Standard
// input is /dev/null, so the tool can't wait for the terminal.
ToolRun RunPxrBuild(const TempFolder& folder, const std::string& input, const std::string& output) {
    const auto err = folder.path() / "stderr";
    const std::string command = std::string("'") + PXR_EXECUTABLE + "' build '" + (folder.path() / input).string() +
                                "' -o '" + (folder.path() / output).string() + "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so it has to be decoded first.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(err)};
}

// A valid path whose length the easing test relies on: 2 + 3 + 2 seconds of travel and a hold of 1
// make 8 s.
CameraPath Square() {
    CameraPath path;
    path.name = "square";
    path.options.easeIn = path.options.easeOut = 1;
    path.nodes = {{{100, 200, 10}, pxr::QuaternionFromAngles(-10, 0, 40), 70, 2, 0},
                  {{80, 230, 14}, pxr::QuaternionFromAngles(0, 5, 90), 60, 3, 1},
                  {{40, 225, 20}, pxr::QuaternionFromAngles(-20, 0, 150), 50, 2, 0},
                  {{30, 190, 18}, pxr::QuaternionFromAngles(10, -5, 200), 65, 0, 0}};
    return path;
}

TEST(PathFileBuild, PxrBuildMakesTheTrackTheEditorSaved) {
    TempFolder folder;
    const CameraPath path = Square();
    folder.Write("square.pxrpath", pxr::WritePathFile(path));
    const ToolRun run = RunPxrBuild(folder, "square.pxrpath", "square.pxr");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    pxr::File file;
    // The expected bytes come from the path in memory, not from one read back, so any value
    // changed by the text file would show in the track.
    file.tracks.push_back(pxr::ResolvePath(path).track);
    EXPECT_EQ(ReadFileBytes(folder.path() / "square.pxr"), pxr::Write(file));
}

TEST(PathFileBuild, WarnsOfSkippedLinesAndRefusesInOneLine) {
    TempFolder folder;
    CameraPath path = Square();
    folder.Write("noted.pxrpath", pxr::WritePathFile(path) + "wings on\n");
    ToolRun run = RunPxrBuild(folder, "noted.pxrpath", "noted.pxr");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("noted.pxrpath: warning: line 15: \"wings\" is not a line of a path file"), std::string::npos)
        << run.err;

    // Each ease is a valid number, so the file itself reads well; it is the path that can't be
    // made, as 7.5 + 1 = 8.5 s is more than its 8 s. The error therefore names no line.
    path.options.easeIn = 7.5f;
    folder.Write("eased.pxrpath", pxr::WritePathFile(path));
    run = RunPxrBuild(folder, "eased.pxrpath", "eased.pxr");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("eased.pxrpath: easing in over 7.5 s and out over 1 s takes longer than the path's 8 s"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;

    // Here reading already fails, since the only node has one number of ten. The single line end
    // counted below shows that the tool reports this once, without a separate warning for the bad
    // line.
    folder.Write("junk.pxrpath", "pxrpath 1\nnode 1\n");
    run = RunPxrBuild(folder, "junk.pxrpath", "junk.pxr");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("pxr: ")) << run.err;
    EXPECT_NE(run.err.find("junk.pxrpath: the file holds no node that can be read"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

}  // namespace

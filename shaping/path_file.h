// The path editor's own file: a camera path's nodes in world coordinates and
// its options, kept beside the track it saved ("take.pxr" and
// "take.pxrpath"), so that the path can be opened again for editing where it
// was made, and `pxr build take.pxrpath -o take.pxr` makes the track again.
//
//   pxrpath 1
//   # comments start with '#', here and after a line's values
//   name "take 1"
//   timing segments          (or: even)
//   total 10                 (seconds from the first node to the last at even speed)
//   ease 0.5 1               (seconds of easing in, and out)
//   smooth on                (or: off, straight lines)
//   short-turns on           (or: off)
//   node 12.5 -3 4.25  0 0 0.70710677 0.70710677  70  2  0
//
// The first line names the format and its version. Each node is one line:
// its world position x y z, its rotation as a unit quaternion x y z w (the
// camera's convention, rotation.h), its field of view in degrees, the seconds
// to the next node and the seconds it holds. Lines are text with '\n' or
// "\r\n" ends, values separated by spaces or tabs. Numbers are written as the
// shortest text that reads back as the same float, and read without regard to
// the locale, so a file reads back exactly. The name is quoted, \" \\ and \xNN
// for its other bytes outside printable ASCII. Lines may come in any order
// (nodes in theirs); options left out keep their defaults.
//
// A file edited by hand, cut short or damaged loads what it can. A line that
// cannot be read is skipped with a note naming it; a node whose place or
// rotation cannot be read is skipped, one whose field of view, seconds or
// hold is out of range keeps its pose and gets the default for that value.
// Lines longer than kLongestPathLine and nodes beyond kMostPathNodes are
// skipped too. A file whose first line is not "pxrpath" and a version, or
// that holds no node, is refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "camera_path.h"

namespace pxr {

inline constexpr std::string_view kPathFileMagic = "pxrpath";
inline constexpr int kPathFileVersion = 1;
inline constexpr std::string_view kPathFileExtension = ".pxrpath";
inline constexpr size_t kLongestPathLine = 1024;  // bytes
inline constexpr size_t kMostPathNotes = 20;      // notes listed; the rest are counted in one more

// The path file kept beside an animation file: "take.pxr" (any case of the
// extension) gives "take.pxrpath", any other name gets ".pxrpath" added.
std::string PathFileName(std::string_view animationFileName);

std::string WritePathFile(const CameraPath& path);

struct PathFileRead {
    bool ok = false;
    CameraPath path;
    std::vector<std::string> notes;  // one line each, "line 7: ...": what was skipped or replaced
    std::string error;               // without ok: why nothing could be loaded
};

// Reads any bytes; never throws. Memory is bounded by the nodes and notes kept.
PathFileRead ReadPathFile(std::string_view bytes);

// True when the bytes start as a path file does (the magic word on the first
// line), so that a tool can tell one from a JSON description.
bool IsPathFile(std::string_view bytes);

}  // namespace pxr

// .pxr files as JSON, for `pxr dump` and `pxr build`.
//
//   {"tracks": [{"name": "orbit",
//                "reserved": 7,                                  (only when not 0)
//                "rotation": [{"time": 0.0, "quat": [x, y, z, w]}, ...],
//                "position": [{"time": 0.0, "pos": [right, forward, up]}, ...],
//                "fov":      [{"time": 0.0, "fov": 70.0}, ...]}],
//    "trailing": "0a0b"}                                         (only when present)
//
// Times are in 1/30 s. Numbers are written as the shortest text that reads back
// as the same float, so dump then build gives back the file's bytes. Names are
// Latin-1, the game's own character set: each byte is the character U+0001 to
// U+00FF of the same number. "trailing" holds, in hex, bytes that followed the
// last track: not part of the animation, kept so that a copy is exact.
//
// build also takes the forms authors write: "seconds" in place of "time",
// "angles": [pitch, roll, yaw] in degrees in place of "quat" (see rotation.h),
// no "position" or "fov" list for a track without such keys, // or /* */
// comments, and, per track, "smooth": {"rate": 30}: the given keys resampled
// at that many keys per second along smooth curves through them (smooth.h);
// "ease": {"in": S, "out": S} and, on a key, "ease": S; "timing": "even"; and
// "lookAt": [right, forward, up], which makes "rotation" optional (shaping.h).
// It writes only what `pxr validate` accepts: names of at most 30 bytes, finite
// numbers, unit quaternions, at least one rotation key per track, and key times
// from 0 on that never fall (equal times are allowed: they make a cut). A key
// given twice in one object is refused.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "build_error.h"
#include "pxr_format.h"

namespace pxr {

// The file as JSON text, one key to a line.
std::string ToJsonText(const File& file);

// The file described by JSON text (a description it refuses throws
// BuildError; text it cannot decode is named by its encoding, "not valid
// UTF-16LE: ..."): UTF-8, with or without a byte order mark,
// or UTF-16 (little- or big-endian, with or without a mark), as Windows
// editors save it. Warnings (a track that ends at once), each starting with
// its JSON path, go to `warnings` when given.
File FromJsonText(std::string_view bytes, std::vector<std::string>* warnings = nullptr);

}  // namespace pxr

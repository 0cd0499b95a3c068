// The .pxr format as the pxr tool sees it: every byte accounted for, with the
// offset of each field, so that problems can be reported where they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "animation/animation.h"

namespace pxr {

inline constexpr std::string_view kMagic = "PXR1";
inline constexpr double kTimeUnitsPerSecond = 30.0;  // key times are in 1/30 s
inline constexpr double kUnitLengthTolerance = 1e-3;  // |1 - |q|| beyond this is not a rotation
inline constexpr double kTimeUnitsPerMs = 0.03;       // the plug-in's playback runs duration / 0.03 ms

// How long the plug-in plays a track whose last rotation key is at `duration`:
// whole milliseconds, cut toward zero as the playback cuts them. 0 ends the
// track on its first frame.
double PlaybackMs(float duration);

// ---------------------------------------------------------------------------
// The content of a file
// ---------------------------------------------------------------------------

struct Track {
    uint32_t reserved = 0;  // ignored by the plug-in, kept so that files copy exactly
    std::string name;       // 0 to 30 bytes, none of them zero
    std::vector<RotationKey> rotation;
    std::vector<PositionKey> position;
    std::vector<FovKey> fov;
};

struct File {
    std::vector<Track> tracks;
    std::string trailing;  // bytes after the last track: not part of the animation
};

// The file's bytes.
std::string Write(const File& file);

// ---------------------------------------------------------------------------
// Reading, with offsets and findings
// ---------------------------------------------------------------------------

enum class Problem {
    kLayout,            // not a .pxr file, ends early, negative or impossible counts
    kNotFinite,         // a number that is NaN or infinite
    kTimeOrder,         // a key time below the previous key's
    kNegativeTime,      // a key time below 0: the track would run backwards
    kNotUnit,           // a quaternion far from unit length
    kNoRotation,        // a track the plug-in will not play
    kTrailingBytes,     // bytes after the last track (a warning)
    kEndsAtOnce,        // a track too short to be seen playing (a warning)
    kFovOutOfRange,     // a field of view at or outside 0 and 180 degrees (a warning)
};

struct Finding {
    Problem problem;
    size_t offset;
    std::string message;

    bool IsWarning() const {
        return problem == Problem::kTrailingBytes || problem == Problem::kEndsAtOnce ||
               problem == Problem::kFovOutOfRange;
    }
};

// Where each part of a track was found; each key list follows its count.
struct TrackOffsets {
    size_t reserved = 0;
    size_t rotationCount = 0;
    size_t positionCount = 0;
    size_t fovCount = 0;
};

struct ParsedFile {
    File file;                          // as much as could be read
    std::vector<TrackOffsets> offsets;  // one for each track in file.tracks
    size_t completeTracks = 0;          // the last track may have been cut short
    size_t trailingOffset = 0;
    std::vector<Finding> layoutErrors;  // when not empty, `file` is not the file's content
};

// Reads the bytes as the plug-in does, but goes on where it can to report more:
// through a track count the rest of the file cannot hold, and past negative
// key counts (read, like the plug-in, as empty lists).
ParsedFile Parse(std::string_view bytes);

// Problems in what was read: numbers, negative and falling key times,
// quaternion lengths, tracks without rotation keys; warnings for tracks that
// end at once and for trailing bytes. Equal times in a row are no problem:
// playback takes them as a cut.
std::vector<Finding> CheckContent(const ParsedFile& parsed);

// ---------------------------------------------------------------------------
// Wording
// ---------------------------------------------------------------------------

// Bytes in double quotes, those outside printable ASCII (and " and \) written
// as \xNN.
std::string Quoted(std::string_view bytes);

// `track 1 "orbit"`.
std::string DescribeTrack(size_t index, std::string_view name);

// The warning for a track whose playback ends at once, or "" when it plays.
std::string EndsAtOnceWarning(float duration);

// The shortest text that reads back as the same float.
std::string FormatFloat(float value);

}  // namespace pxr

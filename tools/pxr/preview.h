// `pxr preview`: a track played in the sandbox's world, headless, and encoded
// by ffmpeg into an MP4 (or a small looping GIF), so that an author sees the
// move before taking it into the game.
//
// The free camera stands level above the square, looking forward (+Y), where
// playback starts; the plug-in's own playback code evaluates the track and
// composes it onto that pose, frame by frame at a fixed rate, while the
// world's characters stroll. Frame i is shown at floor(i * 1000 / fps) ms of
// playback, the last one at or after the track's run time (when it shows the
// track's end): a track of T ms gives the first i with floor(i * 1000 / fps)
// >= T, plus one, frames.
//
// ffmpeg (the Debian package) is started from PATH with an argument list,
// never through a shell, reads raw frames on its standard input and writes
// into a private temporary folder; the result then goes to the output as any
// pxr output does. No file name given to pxr ever reaches ffmpeg.
#pragma once

#include <optional>
#include <string>

#include "common/host_records.h"
#include "pxr_format.h"

namespace pxr {

struct PreviewRequest {
    std::string input;
    std::string track;
    std::string output;
    bool gif = false;
    std::string size;  // WxH; empty: the format's default
    std::optional<int> fps;  // none: the format's default
    bool quiet = false;  // no progress bar
};

// Where the free camera stands when playback starts: level, looking along +Y.
inline constexpr Vector3 kPreviewStart = {8.0f, -14.0f, 15.0f};

// How many frames a track of `runTimeMs` gets at `fps`.
int PreviewFrameCount(double runTimeMs, int fps);

// The encoded video (or GIF) of `track`; std::runtime_error when it cannot be
// made (no ffmpeg, ffmpeg failing, options that make no video).
std::string RenderPreview(const Track& track, const PreviewRequest& request);

}  // namespace pxr

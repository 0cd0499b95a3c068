// `pxr plot`: one picture of a track as playback moves the camera along it:
// the path from above and from the side with its keys and the view direction
// at regular times, the field of view against time, and the speed against
// time.
#pragma once

#include <stdexcept>
#include <string>

#include "pxr_format.h"

namespace pxr {

// A track that cannot be drawn, or a font that cannot be loaded.
class PlotError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kPlotWidth = 1200;
inline constexpr int kPlotHeight = 1110;

// The picture of track number `index` (named in the title with `fileName`)
// as PNG bytes. The track must have rotation keys and a finite last key time.
std::string PlotTrackPng(const Track& track, size_t index, const std::string& fileName);

}  // namespace pxr

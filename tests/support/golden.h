// Golden pictures: compares a rendered picture with tests/golden/NAME.png.
//
//   hostsim::Picture picture = hostsim::RenderLastFrame();
//   EXPECT_TRUE(MatchesGolden(picture, "gui_textures"));
//
// - A pixel differs when any of its four channels differs by more than
//   `channel`; the check fails when more than `share` of all pixels differ, or
//   when the sizes differ. The small allowance absorbs what another version of
//   Cairo or FreeType may change in the generated assets; rendering itself is
//   SDL's software renderer at a fixed size, the same on every machine.
// - On failure NAME.actual.png and NAME.diff.png (differing pixels in red over
//   a faded golden) are written to PX_GOLDEN_OUT (build/<preset>/golden-out),
//   and the message names them.
// - With PX_UPDATE_GOLDEN=1 in the environment the picture becomes the new
//   golden and the check passes: run the tests once so, open the PNGs, look at
//   them, and commit them.
// - A missing golden fails and says how to create it.
//
// The generated game-directory tree is at PX_GAME_TREE (a compile definition
// of this library and of px_test_support), for tests that load our files:
//   std::string txd = std::string(PX_GAME_TREE) + "/MODELS/pelorix.txd";
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "hostsim/render/renderer.h"

struct GoldenTolerance {
    int channel = 16;       // largest difference of a channel that still counts as equal
    double share = 0.002;   // share of pixels that may differ
};

::testing::AssertionResult MatchesGolden(const hostsim::Picture& actual, const std::string& name,
                                         GoldenTolerance tolerance = {});

// The same comparison between two pictures of a run (`name` names the files
// written on failure).
::testing::AssertionResult PicturesMatch(const hostsim::Picture& expected, const hostsim::Picture& actual,
                                         const std::string& name, GoldenTolerance tolerance = {});

/*
 * Checks a picture against a stored PNG, or stores it as the new one when the environment asks for
 * that. MatchesGolden loads the golden and leaves the verdict to PicturesMatch, which also takes
 * two pictures of the same run. A size mismatch or too many differing pixels puts pictures in the
 * output folder to look at; a match writes none there.
 */
#include "golden.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

bool UpdateRequested() {
    const char* value = std::getenv("PX_UPDATE_GOLDEN");
    // Unset, empty, "0" and "true" leave the comparison on; the value must be exactly 1 to rewrite
    // goldens.
    return value != nullptr && std::string(value) == "1";
}

// Red where the pictures differ, over the golden faded to grey.
hostsim::Picture DiffPicture(const hostsim::Picture& golden, const hostsim::Picture& actual, int channel) {
    // The copy gives the diff the golden's size. The loop reads both pictures at the same offsets,
    // so they must be equally large; PicturesMatch has already returned if they are not.
    hostsim::Picture diff = golden;
    for (size_t i = 0; i + 3 < diff.rgba.size(); i += 4) {
        bool differs = false;
        for (int c = 0; c < 4; ++c) differs = differs || std::abs(golden.rgba[i + c] - actual.rgba[i + c]) > channel;
        // A quarter of the pixel's mean plus 32: white gives 765 / 12 + 32 = 95 and black 32, dark
        // enough for the red to stand out.
        const uint8_t grey = static_cast<uint8_t>((golden.rgba[i] + golden.rgba[i + 1] + golden.rgba[i + 2]) / 12 + 32);
        diff.rgba[i] = differs ? 255 : grey;
        diff.rgba[i + 1] = differs ? 0 : grey;
        diff.rgba[i + 2] = differs ? 0 : grey;
        // Opaque even where the golden is transparent, so a pixel that differs in alpha alone
        // still shows red.
        diff.rgba[i + 3] = 255;
    }
    return diff;
}

}  // namespace

::testing::AssertionResult MatchesGolden(const hostsim::Picture& actual, const std::string& name,
                                         GoldenTolerance tolerance) {
    const fs::path goldenPath = fs::path(PX_GOLDEN_DIR) / (name + ".png");
    std::string error;
    if (UpdateRequested()) {
        if (!hostsim::SavePng(actual, goldenPath.string(), &error))
            return ::testing::AssertionFailure() << "cannot write " << goldenPath << ": " << error;
        std::printf("golden: wrote %s\n", goldenPath.c_str());
        return ::testing::AssertionSuccess();
    }
    hostsim::Picture golden;
    if (!hostsim::LoadPng(goldenPath.string(), golden, &error))
        return ::testing::AssertionFailure() << "no golden " << goldenPath << " (" << error
                                             << "); run with PX_UPDATE_GOLDEN=1 to create it, then look at it";
    return PicturesMatch(golden, actual, name, tolerance);
}

::testing::AssertionResult PicturesMatch(const hostsim::Picture& golden, const hostsim::Picture& actual,
                                         const std::string& name, GoldenTolerance tolerance) {
    const fs::path out = fs::path(PX_GOLDEN_OUT);
    std::error_code ignored;
    fs::create_directories(out, ignored);
    const fs::path actualPath = out / (name + ".actual.png");
    if (golden.width != actual.width || golden.height != actual.height) {
        hostsim::SavePng(actual, actualPath.string());
        return ::testing::AssertionFailure() << name << ": picture is " << actual.width << " x " << actual.height
                                             << ", golden " << golden.width << " x " << golden.height << "; see "
                                             << actualPath;
    }
    size_t differing = 0;
    int largest = 0;
    for (size_t i = 0; i + 3 < golden.rgba.size(); i += 4) {
        // A pixel counts once, by its worst channel: differences of 3, 20, 0 and 0 against a
        // tolerance of 16 add 1.
        int worst = 0;
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(golden.rgba[i + c] - actual.rgba[i + c]));
        largest = std::max(largest, worst);
        if (worst > tolerance.channel) ++differing;
    }
    const size_t pixels = golden.rgba.size() / 4;
    // With the default share of 0.002, a 1024 x 768 picture has a limit of 1572.864, so 1572
    // differing pixels pass and 1573 fail.
    if (static_cast<double>(differing) <= tolerance.share * static_cast<double>(pixels))
        return ::testing::AssertionSuccess();
    const fs::path diffPath = out / (name + ".diff.png");
    hostsim::SavePng(actual, actualPath.string());
    hostsim::SavePng(DiffPicture(golden, actual, tolerance.channel), diffPath.string());
    return ::testing::AssertionFailure() << name << ": " << differing << " of " << pixels
                                         << " pixels differ from the golden by more than " << tolerance.channel
                                         << " (largest difference " << largest << "); see " << actualPath << " and "
                                         << diffPath;
}

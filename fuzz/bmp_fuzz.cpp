// The simulated host's BMP reader on any bytes: a whole picture of a sane
// size, or a refusal that says why.
#include "fuzz_support.h"
#include "hostsim/texture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hostsim::Pixels pixels;
    std::string error;
    if (!hostsim::ReadBmp(data, size, pixels, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(pixels.width >= 1 && pixels.width <= hostsim::kMaxImageSide);
    FUZZ_CHECK(pixels.height >= 1 && pixels.height <= hostsim::kMaxImageSide);
    FUZZ_CHECK(pixels.rgba.size() == static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 4);
    return 0;
}

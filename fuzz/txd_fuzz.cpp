// The simulated host's texture-dictionary reader on any stream: it yields
// whole textures of a sane size, or none, and names what it could not read.
#include "fuzz_support.h"
#include "hostsim/texture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const hostsim::TxdContents contents = hostsim::ReadTxd(data, size);
    for (const hostsim::DecodedTexture& texture : contents.textures) {
        const hostsim::Pixels& p = texture.pixels;
        FUZZ_CHECK(p.width >= 1 && p.width <= hostsim::kMaxImageSide);
        FUZZ_CHECK(p.height >= 1 && p.height <= hostsim::kMaxImageSide);
        FUZZ_CHECK(p.rgba.size() == static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
        FUZZ_CHECK(texture.name.size() <= 32);
    }
    for (const std::string& problem : contents.problems) FUZZ_CHECK(!problem.empty());
    return 0;
}

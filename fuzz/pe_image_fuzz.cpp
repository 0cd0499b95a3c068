// The emulator's DLL loader on any file: it refuses with a reason, or lays out
// an image whose every import slot, export, section and TLS range lies inside
// what it mapped, within the loader's limits.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "hostsim/gamehost/pe_image.h"

namespace {

bool Inside(const gamehost::PeImage& image, uint64_t address, uint64_t bytes) {
    return address >= image.base && address + bytes <= uint64_t{image.base} + image.size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    gamehost::PeImage image;
    std::string error;
    if (!gamehost::LoadPeImageFromBytes(file, "fuzz.dll", image, error)) {
        FUZZ_CHECK(error.rfind("fuzz.dll: ", 0) == 0 && error.size() > 10);
        FUZZ_CHECK(image.base == 0);  // nothing left mapped
        return 0;
    }
    FUZZ_CHECK(image.size > 0 && image.size % 4096 == 0);
    FUZZ_CHECK(image.imports.size() <= gamehost::kMaxPeImports);
    for (const gamehost::PeImport& imp : image.imports) FUZZ_CHECK(Inside(image, imp.slot, 4));
    for (const gamehost::PeExport& exp : image.exports) {
        FUZZ_CHECK(Inside(image, exp.address, 1));
        FUZZ_CHECK(gamehost::NearestExport(image, exp.address).rfind("fuzz.dll", 0) == 0);
    }
    for (const gamehost::PeSection& s : image.sections) FUZZ_CHECK(Inside(image, s.address, s.size));
    FUZZ_CHECK(image.tlsCallbacks.size() <= gamehost::kMaxPeTlsCallbacks);
    FUZZ_CHECK(image.tlsDataEnd >= image.tlsDataBegin);
    if (image.tlsDataEnd > image.tlsDataBegin)
        FUZZ_CHECK(Inside(image, image.tlsDataBegin, image.tlsDataEnd - image.tlsDataBegin));
    if (image.tlsIndexAddress != 0) FUZZ_CHECK(Inside(image, image.tlsIndexAddress, 4));
    FUZZ_CHECK(gamehost::NearestExport(image, image.base - 1).empty() || image.base == 0);
    gamehost::UnloadPeImage(image);
    return 0;
}

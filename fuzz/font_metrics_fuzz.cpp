// The toolkit's font metrics reader (.DAT) on any file. It may set only the
// widths of 0x20 to 0x7F, the space width and the fixed width.
#include <unistd.h>

#include <climits>
#include <cstring>

#include "brisel/brisel.h"
#include "fuzz_support.h"
#include "toolkit/core/game_directory.h"

namespace {

constexpr int kWidthsTheFileSets = 96;
constexpr int8_t kUntouched = 0x5A;

// The scratch folder becomes the game directory, as if the toolkit had been
// loaded there; the current directory is given back afterwards.
bool TakeScratchAsGameDirectory() {
    char previous[PATH_MAX];
    FUZZ_CHECK(getcwd(previous, sizeof previous) != nullptr);
    FUZZ_CHECK(chdir(fuzz::ScratchFolder().c_str()) == 0);
    TakeGameDirectory();
    FUZZ_CHECK(chdir(previous) == 0);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFile file("DATA/FONTS/FUZZ.DAT");
    static const bool ready = TakeScratchAsGameDirectory();
    (void)ready;
    file.Write(data, size);

    GUIFontMetrics metrics;
    std::memset(&metrics, kUntouched, sizeof metrics);
    ReadFontMetrics(&metrics, "\\DATA\\FONTS\\FUZZ.DAT");
    for (int i = kWidthsTheFileSets; i < static_cast<int>(sizeof metrics.widths); ++i)
        FUZZ_CHECK(metrics.widths[i] == kUntouched);
    return 0;
}

#include "toolkit/core/game_directory.h"

#include "os/win32.h"

namespace {

char gGameDirectory[kGameDirectorySize];

}  // namespace

void TakeGameDirectory() {
    const uint32_t length = os::GetCurrentDirectoryA(kGameDirectorySize, gGameDirectory);
    // A directory too deep for the buffer leaves it unset rather than cut: a cut
    // path would name some other folder.
    if (length == 0 || length >= kGameDirectorySize) gGameDirectory[0] = '\0';
}

const char* GameDirectory() { return gGameDirectory; }

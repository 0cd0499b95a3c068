#include "toolkit/core/game_directory.h"

#include <cstring>

#include "os/win32.h"
#include "toolkit/core/join_text.h"

namespace {

char gGameDirectory[kGameDirectorySize];

}  // namespace

void TakeGameDirectory() {
    const uint32_t length = os::GetCurrentDirectoryA(kGameDirectorySize, gGameDirectory);
    // A directory too deep for the buffer leaves it unset rather than cut: a cut
    // path would name some other folder.
    if (length == 0 || length >= kGameDirectorySize) gGameDirectory[0] = '\0';
}

bool JoinGamePath(char* out, size_t outSize, std::initializer_list<const char*> parts) {
    out[0] = '\0';
    const size_t length = std::strlen(gGameDirectory);
    if (length == 0 || length >= outSize) return false;
    std::memcpy(out, gGameDirectory, length);
    if (JoinText(out + length, outSize - length, parts)) return true;
    out[0] = '\0';
    return false;
}

// The animation files offered in the load window.
#include <cstring>

#include "core/driver.h"
#include "core/paths.h"
#include "os/win32.h"
#include "panels/panels.h"
#include "settings/settings.h"

namespace {

// Windows also matches a pattern against each name's 8.3 alias, so "*.pxr"
// finds "take.pxrold" (alias TAKE~1.PXR) on one machine and not on another.
// Only names that really end in ".pxr" are animation files.
bool IsAnimationFileName(const char* name) {
    constexpr char kExtension[] = ".pxr";
    constexpr size_t kLength = sizeof kExtension - 1;
    const size_t length = std::strlen(name);
    if (length < kLength) return false;
    for (size_t i = 0; i < kLength; ++i) {
        const char c = name[length - kLength + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != kExtension[i]) return false;
    }
    return true;
}

}  // namespace

void FillFileList(GUIList* list) {
    // Without a game directory the pattern would search from the drive's root.
    if (!JoinPath(gFormatBuffer, kFormatBufferSize, gGameDirectory, "\\CLEO\\Pelorix\\*.pxr")) return;
    os::FindData found{};
    const os::FindHandle search = os::FindFirstFileA(gFormatBuffer, &found);
    if (search == os::kInvalidFindHandle) return;
    // The list keeps its first hundred rows and ignores the rest.
    do {
        if (IsAnimationFileName(found.cFileName)) list->AddRow(found.cFileName);
    } while (os::FindNextFileA(search, &found));
    os::FindClose(search);
}

// The animation files offered in the load window.
#include "core/driver.h"
#include "core/paths.h"
#include "os/win32.h"
#include "panels/panels.h"
#include "settings/settings.h"

void FillFileList(GUIList* list) {
    // Without a game directory the pattern would search from the drive's root.
    if (!JoinPath(gFormatBuffer, kFormatBufferSize, gGameDirectory, "\\CLEO\\Pelorix\\*.pxr")) return;
    os::FindData found{};
    const os::FindHandle search = os::FindFirstFileA(gFormatBuffer, &found);
    if (search == os::kInvalidFindHandle) return;
    // The list keeps its first hundred rows and ignores the rest.
    do {
        list->AddRow(found.cFileName);
    } while (os::FindNextFileA(search, &found));
    os::FindClose(search);
}

// The animation files offered in the load window.
#include <cstring>

#include "core/driver.h"
#include "core/paths.h"
#include "os/win32.h"
#include "panels/panels.h"
#include "settings/settings.h"

namespace {

constexpr char kAnimationFolder[] = "\\CLEO\\Pelorix\\";

// Windows also matches a pattern against each name's 8.3 alias, so "*.pxr"
// finds "take.pxrold" (alias TAKE~1.PXR) on one machine and not on another.
// Only names that really end in the extension (".pxr") are listed.
bool HasExtension(const char* name, const char* extension) {
    const size_t length = std::strlen(name);
    const size_t extensionLength = std::strlen(extension);
    if (length < extensionLength) return false;
    for (size_t i = 0; i < extensionLength; ++i) {
        const char c = name[length - extensionLength + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != extension[i]) return false;
    }
    return true;
}

// The same file, as far as a search tells: the alias (unique in a folder),
// and where a disk keeps none, the times and the size.
bool SameFile(const os::FindData& a, const os::FindData& b) {
    return std::strcmp(a.cAlternateFileName, b.cAlternateFileName) == 0 && a.creationTime == b.creationTime &&
           a.lastWriteTime == b.lastWriteTime && a.size == b.size;
}

// True when the name a search gave opens the file it was given for. Windows
// gives names in the ANSI code page: a character the code page lacks comes
// as '?' ("日本.pxr" is "??.pxr"), which opens nothing, and a best fit turns
// "Ａ.pxr" into "A.pxr", which opens another file or none. Looking the name
// up again tells: it must reach this very file.
bool NameOpensItsFile(const os::FindData& found) {
    if (std::strchr(found.cFileName, '?') != nullptr || std::strchr(found.cFileName, '*') != nullptr) return false;
    char path[os::kMaxPath * 2];
    if (!JoinPath(path, sizeof path, gGameDirectory, kAnimationFolder) ||
        !JoinPath(path, sizeof path, path, found.cFileName))
        return false;
    os::FindData reached{};
    const os::FindHandle search = os::FindFirstFileA(path, &reached);
    if (search == os::kInvalidFindHandle) return false;
    bool same = false;
    do {
        same = SameFile(reached, found);
    } while (!same && os::FindNextFileA(search, &reached));
    os::FindClose(search);
    return same;
}

// The name to list for a found file: its own where that opens it, else its
// 8.3 alias; none when neither does (a disk that keeps no aliases), since a
// listed name must open the file it lists and no other.
const char* ListedName(const os::FindData& found) {
    if (NameOpensItsFile(found)) return found.cFileName;
    return found.cAlternateFileName[0] != '\0' ? found.cAlternateFileName : nullptr;
}

}  // namespace

void FillFileList(GUIList* list) { FillFolderList(list, ".pxr"); }

void FillFolderList(GUIList* list, const char* extension) {
    // Without a game directory the pattern would search from the drive's root.
    if (!JoinPath(gFormatBuffer, kFormatBufferSize, gGameDirectory, "\\CLEO\\Pelorix\\*") ||
        !JoinPath(gFormatBuffer, kFormatBufferSize, gFormatBuffer, extension))
        return;
    os::FindData found{};
    const os::FindHandle search = os::FindFirstFileA(gFormatBuffer, &found);
    if (search == os::kInvalidFindHandle) return;
    // The list keeps its first hundred rows; the rest of the folder is not
    // looked at (each name may cost a look-up of its own).
    do {
        if (!HasExtension(found.cFileName, extension)) continue;
        if (const char* name = ListedName(found)) list->AddRow(name);
    } while (list->rowCount < GUIList::kMaxRows && os::FindNextFileA(search, &found));
    os::FindClose(search);
}

// The toolkit library itself: what happens when the game loads it.
#include "toolkit/core/game_directory.h"

#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif

namespace {

// The game directory is fixed at load, before the plug-in can change directory.
struct TakenAtLoad {
    TakenAtLoad() { TakeGameDirectory(); }
} gTakenAtLoad;

}  // namespace

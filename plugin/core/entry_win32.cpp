// The plug-in's library entry point in the game.
#include <windows.h>

#include "core/driver.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // Nothing is undone on detach: the hooks stay registered.
    if (reason == DLL_PROCESS_ATTACH) return PluginAttach();
    return TRUE;
}

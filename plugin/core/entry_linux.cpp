// On the simulated host the library is opened by path, as the game opens its
// plug-ins; this load-time function does what DllMain does on process attach.
// Unlike the game, the simulated host unloads the library (each test loads a
// fresh copy), and then the views go with it rather than stay behind unowned.
#include "core/driver.h"
#include "panels/panels.h"

namespace {

__attribute__((constructor)) void OnProcessAttach() { PluginAttach(); }

__attribute__((destructor)) void OnUnload() { ReleasePanels(); }

}  // namespace

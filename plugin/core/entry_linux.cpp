// On the simulated host the library is opened by path, as the game opens its
// plug-ins; this load-time function does what DllMain does on process attach.
#include "core/driver.h"

namespace {

__attribute__((constructor)) void OnProcessAttach() { PluginAttach(); }

}  // namespace

// The hook library's one export, which the plug-in imports.
#pragma once

extern "C" void AddHook(int hookId, void (*callback)());

// The window's keyboard in Win32 terms: SDL scancodes (physical keys, US
// layout) to the virtual-key codes that GetKeyState reports.
#pragma once

#include <SDL.h>

#include <vector>

namespace sandbox {

// The virtual keys a physical key holds: one, or for Shift, Ctrl and Alt
// both the generic code and the left or right one. Empty for keys Windows
// has no code for here.
std::vector<int> VirtualKeysOf(SDL_Scancode scancode);

}  // namespace sandbox

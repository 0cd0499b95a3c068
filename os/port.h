// Controls of the portable backend that only the simulated host and tests use:
// the keyboard that GetKeyState reports.
#pragma once

namespace os::port {

// Holds or releases a virtual key. Pressing a toggle key (Caps Lock, Num Lock,
// Scroll Lock) flips its toggle state, as on Windows.
void SetKeyDown(int virtualKey, bool down);

// Releases every key and clears every toggle state.
void ResetKeyboard();

// Maps a Windows-style path ("C:\dir\file" is not supported; "\dir\file" and
// "dir\file" are) to the local file system: backslashes become slashes.
void MapPath(const char* path, char* out, unsigned outSize);

}  // namespace os::port

// The portable keyboard: one per process (this library is shared), driven by
// the simulated host through os::port and read back with GetKeyState.
#include <array>
#include <atomic>
#include <cstdint>

#include "os/port.h"
#include "os/win32.h"

namespace {

constexpr int kKeyCount = 256;

// Atomics: the host may press keys on its own thread while a plug-in polls.
std::array<std::atomic<uint8_t>, kKeyCount> gHeld{};
std::array<std::atomic<uint8_t>, kKeyCount> gToggled{};

bool IsKnownKey(int virtualKey) { return virtualKey >= 0 && virtualKey < kKeyCount; }

}  // namespace

namespace os {

int16_t GetKeyState(int virtualKey) {
    if (!IsKnownKey(virtualKey)) return 0;
    const auto key = static_cast<size_t>(virtualKey);
    const uint16_t held = gHeld[key].load() ? 0xFF80 : 0;
    const uint16_t toggled = gToggled[key].load() & 1;
    return static_cast<int16_t>(held | toggled);
}

}  // namespace os

namespace os::port {

void SetKeyDown(int virtualKey, bool down) {
    if (!IsKnownKey(virtualKey)) return;
    const auto key = static_cast<size_t>(virtualKey);
    const uint8_t wasHeld = gHeld[key].exchange(down ? 1 : 0);
    // Windows flips every key's toggle bit on the press, not on auto-repeat.
    if (down && !wasHeld) gToggled[key].fetch_xor(1);
}

void ResetKeyboard() {
    for (size_t key = 0; key < kKeyCount; ++key) {
        gHeld[key].store(0);
        gToggled[key].store(0);
    }
}

}  // namespace os::port

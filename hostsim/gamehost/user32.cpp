// USER32: the key state, from the os layer's keyboard.
#include "hostsim/gamehost/windows_api_internal.h"

namespace gamehost {

using namespace windows;

void WindowsApi::State::AddUser32() {
    Def("user32.dll", "GetKeyState", Convention::Stdcall, 1,
        [](GuestCall& c) {
            const int16_t state = os::GetKeyState(static_cast<int32_t>(c.Arg(0)));
            c.Return(static_cast<uint32_t>(static_cast<int32_t>(state)));
        });
}

}  // namespace gamehost

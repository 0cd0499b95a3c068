// The Windows functions the game build's DLLs import (KERNEL32, USER32 and
// msvcrt), served natively for one thread on top of the os layer's portable
// backend and the C library. The game directory is the current directory;
// paths use backslashes as on Windows. Each DLL's functions are in a file of
// their own (kernel32.cpp, user32.cpp, msvcrt.cpp); this file's
// implementation only gathers them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/gamehost/machine.h"

namespace gamehost {

struct ImportDef {
    Convention convention = Convention::Stdcall;
    int stackArgs = 0;
    Handler handler;     // a function
    uint32_t data = 0;   // or the address of an exported variable
};

class WindowsApi {
public:
    explicit WindowsApi(Machine& machine);
    ~WindowsApi();

    // What serves dll!name (the DLL's name in any case), or null when nothing does.
    const ImportDef* Find(const std::string& dll, const std::string& name) const;
    // Whether any function of `dll` (in any case) is served here.
    bool ServesDll(const std::string& dll) const;
    // Everything served, as "dll!name" with the DLL's name in lower case.
    std::vector<std::string> Names() const;
    // Registers the image that GetModuleHandle names with `name`.
    void AddModule(const std::string& name, uint32_t base);
    // The decimal point localeconv reports, as after another module in the
    // process set a locale with msvcrt's setlocale ('.' in the "C" locale).
    void SetDecimalPoint(char point);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The text vfprintf writes for `format` with the arguments at guest address
// `args` (a va_list of 32-bit slots, doubles in two).
std::string FormatGuest(const char* format, uint32_t args);

}  // namespace gamehost

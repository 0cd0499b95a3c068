// Win32 virtual-key codes by name, for scripts and for the window's keyboard.
#pragma once

#include <string>
#include <string_view>

namespace sandbox {

// The virtual-key code a script names: a name of the table (case does not
// matter; "Num 5" may be written Num5) or a code 1 to 255. A single digit is
// the digit key ("1" is 49); write 01 for the code 1. 0 for neither.
int VirtualKeyFromName(std::string_view name);

// A readable name of a code (the table's first name), or its number.
std::string VirtualKeyName(int code);

// Every name the table knows, for --help and the README: "A-Z 0-9 F1-F12 ...".
std::string KnownKeyNames();

}  // namespace sandbox

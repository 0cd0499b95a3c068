// ASCII text helpers shared by the portable backend. Windows compares profile
// and file names without regard to case, but only for ASCII letters: a
// locale-aware comparison would make a settings file read differently on a
// machine with another locale.
#pragma once

#include <string_view>

namespace os::portable {

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Spaces and tabs are what people put around names and values by hand.
inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace os::portable

/*
 * Translates between key names and Win32 virtual-key codes in both directions. Letters, digits,
 * the keypad's digits and F1 to F12 are computed from the regular layout of their codes; other
 * names come from one table, and a plain number stands for a code without a name. A name made from
 * a code of 1 to 255 reads back as the same code, so the two directions must be changed together.
 */
#include "keys.h"

#include <cctype>
#include <charconv>
#include <string>

namespace sandbox {

namespace {

// Names that share a code must stand next to each other in the table, because KnownKeyNames drops
// an alias by comparing it with the entry just before it.
struct NamedKey {
    const char* name;
    int code;
};

// The first name of each code is the one shown; the others are accepted too.
// Punctuation is that of the US layout.
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", 8},   {"Tab", 9},         {"Enter", 13},      {"Return", 13},     {"Shift", 16},
    {"Ctrl", 17},       {"Control", 17},    {"Alt", 18},        {"Pause", 19},      {"CapsLock", 20},
    {"Esc", 27},        {"Escape", 27},     {"Space", 32},      {"Spacebar", 32},   {"PageUp", 33},
    {"PageDown", 34},   {"End", 35},        {"Home", 36},       {"Left", 37},       {"Up", 38},
    {"Right", 39},      {"Down", 40},       {"PrintScreen", 44}, {"Insert", 45},    {"Delete", 46},
    {"Num*", 106},      {"NumStar", 106},   {"Num+", 107},      {"NumPlus", 107},   {"Num-", 109},
    {"NumMinus", 109},  {"Num.", 110},      {"NumDot", 110},    {"Num/", 111},      {"NumSlash", 111},
    {"NumLock", 144},   {"ScrollLock", 145}, {"LShift", 160},   {"RShift", 161},    {"LCtrl", 162},
    {"RCtrl", 163},     {"LAlt", 164},      {"RAlt", 165},      {";", 186},         {"Semicolon", 186},
    {"=", 187},         {"Equals", 187},    {",", 188},         {"Comma", 188},     {"-", 189},
    {"Minus", 189},     {".", 190},         {"Period", 190},    {"/", 191},         {"Slash", 191},
    {"`", 192},         {"Backquote", 192}, {"[", 219},         {"LeftBracket", 219}, {"\\", 220},
    {"Backslash", 220}, {"]", 221},         {"RightBracket", 221}, {"'", 222},      {"Quote", 222},
};

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "Num 5" and "num5" alike: spaces inside a name are dropped.
std::string WithoutSpaces(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c != ' ') out += c;
    return out;
}

// Gives -1 unless the whole text is a decimal number that fits an int, so "12x", an empty text and
// an overflowing number all fail. A minus sign is accepted; callers check the range themselves.
int NumberIn(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() ? value : -1;
}

}  // namespace

// The order of the tests matters: a lone digit is caught before the plain number at the end, so
// "1" is 49, while "01" gets through to that last test and is 1.
int VirtualKeyFromName(std::string_view rawName) {
    const std::string name = WithoutSpaces(rawName);
    if (name.empty()) return 0;
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) return name[0];
    for (const NamedKey& key : kNamedKeys)
        if (SameName(name, key.name)) return key.code;
    const std::string_view view(name);
    // "Num5" gives 96 + 5 = 101. "Num12" is out of range and falls through to the last test, which
    // fails on the letters and gives 0.
    if (view.size() >= 4 && SameName(view.substr(0, 3), "Num")) {
        const int digit = NumberIn(view.substr(3));
        if (digit >= 0 && digit <= 9) return 96 + digit;
    }
    // A lone F has already returned as the letter; "F5" gives 111 + 5 = 116.
    if (view.size() >= 2 && (view[0] == 'F' || view[0] == 'f')) {
        const int n = NumberIn(view.substr(1));
        if (n >= 1 && n <= 12) return 111 + n;
    }
    const int code = NumberIn(view);
    return code >= 1 && code <= 255 ? code : 0;
}

std::string VirtualKeyName(int code) {
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, static_cast<char>(code));
    if (code >= 96 && code <= 105) return "Num" + std::to_string(code - 96);
    if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);
    for (const NamedKey& key : kNamedKeys)
        if (key.code == code) return key.name;
    // A single digit names the digit key, so the codes below 10 get a leading zero.
    return (code < 10 ? "0" : "") + std::to_string(code);
}

// Lists one name per code and leaves out the aliases: "Enter" appears, "Return" does not.
std::string KnownKeyNames() {
    std::string names = "A-Z 0-9 F1-F12 Num0-Num9";
    int last = -1;
    for (const NamedKey& key : kNamedKeys) {
        if (key.code == last) continue;
        last = key.code;
        names += ' ';
        names += key.name;
    }
    return names;
}

}  // namespace sandbox

// Windows-1252, UTF-8 and UTF-16 for file names, and NTFS's name order.
#include "os/portable/code_page.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace os::portable {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// --- Windows-1252 -------------------------------------------------------------

// The UTF-16 of the bytes 0x80..0x9F; the rest of the code page is Latin-1.
// Windows maps the five undefined bytes to the C1 controls of their number.
constexpr std::array<char16_t, 32> kAnsiHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Best fit for U+0100..U+017F: the letter without its mark; '?' where
// Windows has none (Ĳ, ĸ, ŉ, Ŋ, ſ ...). The letters the code page holds
// itself (Œ œ Š š Ÿ Ž ž) never get here.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDd"  // U+0100
    "DdEeEeEeEeEeGgGg"  // U+0110
    "GgGgHhHhIiIiIiIi"  // U+0120
    "Ii??JjKk?LlLlLlL"  // U+0130
    "lLlNnNnNn???OoOo"  // U+0140
    "Oo??RrRrRrSsSsSs"  // U+0150
    "??TtTtTtUuUuUuUu"  // U+0160
    "UuUuWwYy?ZzZz???";  // U+0170
static_assert(kLatinExtendedA.size() == 128);

constexpr char16_t kFullWidthFirst = 0xFF01, kFullWidthLast = 0xFF5E, kFullWidthToAscii = 0xFF01 - 0x21;

unsigned char ExactAnsiByte(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<unsigned char>(unit);
    for (size_t i = 0; i < kAnsiHigh.size(); ++i)
        if (kAnsiHigh[i] == unit) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// --- UTF-8 --------------------------------------------------------------------

// The code point of the well-formed sequence at `at` and its length; length 0
// when it is ill-formed (overlong, a surrogate, beyond U+10FFFF, cut short).
struct Decoded {
    char32_t code;
    size_t length;
};

Decoded DecodeAt(std::string_view s, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    size_t length = 0;
    char32_t code = 0, minimum = 0;
    if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07, minimum = 0x10000;
    else return {0, 0};
    if (at + length > s.size()) return {0, 0};
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
    return {code, length};
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::u16string Utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        const Decoded d = DecodeAt(utf8, at);
        if (d.length == 0) {
            out += kReplacement;
            ++at;
            continue;
        }
        if (d.code < 0x10000) {
            out += static_cast<char16_t>(d.code);
        } else {
            out += static_cast<char16_t>(0xD800 + ((d.code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((d.code - 0x10000) & 0x3FF));
        }
        at += d.length;
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (IsHighSurrogate(u) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, IsHighSurrogate(u) || IsLowSurrogate(u) ? kReplacement : u);
        }
    }
    return out;
}

std::u16string Utf16FromAnsi(std::string_view ansi) {
    std::u16string out;
    out.reserve(ansi.size());
    for (const char c : ansi) {
        const auto b = static_cast<unsigned char>(c);
        out += b >= 0x80 && b < 0xA0 ? kAnsiHigh[b - 0x80] : static_cast<char16_t>(b);
    }
    return out;
}

unsigned char AnsiByteOf(char16_t unit) {
    if (const unsigned char exact = ExactAnsiByte(unit); exact != 0 || unit == 0) return exact;
    if (unit >= kFullWidthFirst && unit <= kFullWidthLast) return static_cast<unsigned char>(unit - kFullWidthToAscii);
    if (unit >= 0x100 && unit < 0x180) {
        const char fit = kLatinExtendedA[unit - 0x100];
        return fit == '?' ? 0 : static_cast<unsigned char>(fit);
    }
    return 0;
}

std::string AnsiFromUtf16(std::u16string_view utf16, bool* lost) {
    std::string out;
    out.reserve(utf16.size());
    bool anyLost = false;
    for (const char16_t u : utf16) {
        const unsigned char b = AnsiByteOf(u);
        anyLost |= b == 0 && u != 0;
        out += b == 0 && u != 0 ? '?' : static_cast<char>(b);
    }
    if (lost != nullptr) *lost = anyLost;
    return out;
}

// --- NTFS's upper case and order ------------------------------------------------

char16_t UpcaseNtfs(char16_t u) {
    if (u < 0x80) return u >= 'a' && u <= 'z' ? static_cast<char16_t>(u - 0x20) : u;
    if (u < 0x100) {
        if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char16_t>(u - 0x20);
        return u == 0xFF ? char16_t{0x0178} : u;
    }
    if (u < 0x180) {
        // Pairs of upper and lower case: upper at even numbers, except in
        // U+0139..U+0148 and U+0179..U+017E, where it is at odd ones.
        const bool oddUpper = (u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E);
        const bool paired = (u <= 0x12F) || (u >= 0x132 && u <= 0x137) || oddUpper || (u >= 0x14A && u <= 0x177);
        const bool lower = oddUpper ? (u % 2 == 0) : (u % 2 == 1);
        return paired && lower ? static_cast<char16_t>(u - 1) : u;
    }
    if (u >= 0x3B1 && u <= 0x3CB && u != 0x3C2) return static_cast<char16_t>(u - 0x20);  // Greek, not final sigma
    if (u >= 0x430 && u <= 0x44F) return static_cast<char16_t>(u - 0x20);                 // Cyrillic а..я
    if (u >= 0x450 && u <= 0x45F) return static_cast<char16_t>(u - 0x50);                 // Cyrillic ѐ..џ
    if (u >= 0xFF41 && u <= 0xFF5A) return static_cast<char16_t>(u - 0x20);               // full-width ａ..ｚ
    return u;
}

std::u16string UpcaseNtfs(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& u : out) u = UpcaseNtfs(u);
    return out;
}

}  // namespace os::portable

#include "os/portable/profile_text.h"

#include "os/portable/text.h"

namespace os::portable {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeByteOrderMark = "\xFF\xFE";
constexpr size_t kNone = static_cast<size_t>(-1);

// --- UTF-16 and the ANSI code page --------------------------------------------

// Windows-1252's characters 0x80 to 0x9F; the rest of its bytes are Latin-1.
// Its five unassigned bytes map to the control characters of their number,
// as Windows maps them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t AnsiToUnit(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

// What the code page cannot show becomes "?", as Windows' conversion gives it.
char UnitToAnsi(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit < 0x100)) return static_cast<char>(unit);
    for (unsigned i = 0; i < 32; ++i) {
        if (kWindows1252High[i] == unit) return static_cast<char>(0x80 + i);
    }
    return '?';
}

std::string AnsiFromUtf16(std::u16string_view units) {
    std::string text;
    for (const char16_t unit : units) text += UnitToAnsi(unit);
    return text;
}

std::string Utf16LeBytes(std::u16string_view units) {
    std::string bytes;
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string Utf16LeFromAnsi(std::string_view text) {
    std::u16string units;
    for (const char c : text) units += AnsiToUnit(c);
    return Utf16LeBytes(units);
}

// --- lines --------------------------------------------------------------------

struct LineSpan {
    size_t begin, textEnd, end;
};

// A line ends at CR LF, at LF, or at a CR alone, wherever it stands: a file
// of CR-only line ends reads line by line, as Windows reads it.
template <typename Char>
std::vector<LineSpan> SplitLines(std::basic_string_view<Char> content) {
    std::vector<LineSpan> spans;
    for (size_t begin = 0; begin < content.size();) {
        const auto isEnd = [](Char c) { return c == Char('\r') || c == Char('\n'); };
        size_t textEnd = begin;
        while (textEnd < content.size() && !isEnd(content[textEnd])) ++textEnd;
        size_t end = textEnd;
        if (end < content.size() && content[end] == Char('\r')) ++end;
        if (end < content.size() && content[end] == Char('\n')) ++end;
        spans.push_back({begin, textEnd, end});
        begin = end;
    }
    return spans;
}

// --- reading one line -------------------------------------------------------

enum class LineKind { kBlank, kComment, kSection, kKeyValue, kOther };

struct ParsedLine {
    LineKind kind = LineKind::kOther;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // trimmed, quotes still on
};

ParsedLine ParseLine(std::string_view text) {
    const std::string_view line = TrimBlanks(text);
    if (line.empty()) return {LineKind::kBlank, {}, {}};
    if (line.front() == ';') return {LineKind::kComment, {}, {}};
    if (line.front() == '[') {
        const size_t close = line.find(']');
        const std::string_view inner = line.substr(1, close == std::string_view::npos ? close : close - 1);
        return {LineKind::kSection, TrimBlanks(inner), {}};
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {LineKind::kOther, {}, {}};
    return {LineKind::kKeyValue, TrimBlanks(line.substr(0, equals)), TrimBlanks(line.substr(equals + 1))};
}

std::string_view RemoveQuotes(std::string_view value) {
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    return quoted ? value.substr(1, value.size() - 2) : value;
}

// --- finding sections and keys ----------------------------------------------

size_t FindSectionHeader(const ProfileText& profile, std::string_view section) {
    for (size_t i = 0; i < profile.lines.size(); ++i) {
        const ParsedLine line = ParseLine(profile.lines[i].text);
        if (line.kind == LineKind::kSection && EqualsIgnoreCase(line.name, section)) return i;
    }
    return kNone;
}

// One past the section's last line: the next header, or the end of the file.
size_t SectionEnd(const ProfileText& profile, size_t header) {
    for (size_t i = header + 1; i < profile.lines.size(); ++i) {
        if (ParseLine(profile.lines[i].text).kind == LineKind::kSection) return i;
    }
    return profile.lines.size();
}

size_t FindKeyLine(const ProfileText& profile, size_t header, size_t end, std::string_view key) {
    for (size_t i = header + 1; i < end; ++i) {
        const ParsedLine line = ParseLine(profile.lines[i].text);
        if (line.kind == LineKind::kKeyValue && EqualsIgnoreCase(line.name, key)) return i;
    }
    return kNone;
}

// Where a new key goes: after the section's last key, or right after its
// header when it has none, so trailing comments and blank lines stay below.
size_t LastKeyLineOrHeader(const ProfileText& profile, size_t header, size_t end) {
    size_t last = header;
    for (size_t i = header + 1; i < end; ++i) {
        if (ParseLine(profile.lines[i].text).kind == LineKind::kKeyValue) last = i;
    }
    return last;
}

// --- editing ----------------------------------------------------------------

// New lines follow the file's own convention; Windows writes CRLF, so a file
// that shows none (new, or a single line) gets CRLF. A copy, not a view: the
// edit adds lines and may move the one it was read from.
std::string NewlineOf(const ProfileText& profile) {
    for (const ProfileLine& line : profile.lines) {
        if (!line.ending.empty()) return line.ending;
    }
    return "\r\n";
}

std::string KeyValueText(std::string_view key, std::string_view value) {
    std::string text(key);
    text += '=';
    text += value;
    return text;
}

// Gives an unterminated last line its ending; in a UTF-16 file the line's
// text is then written from its ANSI form.
void EndLine(ProfileLine& line, std::string_view newline) {
    if (line.original) {
        line.original = *line.original + Utf16LeFromAnsi(newline);
    }
    line.ending = newline;
}

void InsertLineAfter(ProfileText& profile, size_t index, std::string text, std::string_view newline) {
    ProfileLine& previous = profile.lines[index];
    if (previous.ending.empty()) EndLine(previous, newline);  // was the unterminated last line
    profile.lines.insert(profile.lines.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                         ProfileLine{std::move(text), std::string(newline), std::nullopt});
}

void AppendSection(ProfileText& profile, std::string_view section, std::string_view key, std::string_view value,
                   std::string_view newline) {
    if (!profile.lines.empty()) {
        ProfileLine& last = profile.lines.back();
        if (last.ending.empty()) EndLine(last, newline);
        if (ParseLine(last.text).kind != LineKind::kBlank)
            profile.lines.push_back({"", std::string(newline), std::nullopt});
    }
    profile.lines.push_back({"[" + std::string(section) + "]", std::string(newline), std::nullopt});
    profile.lines.push_back({KeyValueText(key, value), std::string(newline), std::nullopt});
}

}  // namespace

// --- splitting and joining --------------------------------------------------

ProfileText SplitProfile(std::string_view content) {
    ProfileText profile;
    if (content.substr(0, kUtf16LeByteOrderMark.size()) == kUtf16LeByteOrderMark) {
        profile.encoding = ProfileEncoding::kUtf16Le;
        profile.byteOrderMark = kUtf16LeByteOrderMark;
        content.remove_prefix(kUtf16LeByteOrderMark.size());
        if (content.size() % 2 != 0) {
            profile.strayByte = content.substr(content.size() - 1);
            content.remove_suffix(1);
        }
        std::u16string units(content.size() / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i) {
            units[i] = static_cast<char16_t>(static_cast<unsigned char>(content[2 * i]) |
                                             static_cast<unsigned char>(content[2 * i + 1]) << 8);
        }
        const std::u16string_view view(units);
        for (const LineSpan& span : SplitLines(view)) {
            profile.lines.push_back({AnsiFromUtf16(view.substr(span.begin, span.textEnd - span.begin)),
                                     AnsiFromUtf16(view.substr(span.textEnd, span.end - span.textEnd)),
                                     std::string(content.substr(2 * span.begin, 2 * (span.end - span.begin)))});
        }
        return profile;
    }
    if (content.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
        profile.byteOrderMark = kUtf8ByteOrderMark;
        content.remove_prefix(kUtf8ByteOrderMark.size());
    }
    for (const LineSpan& span : SplitLines(content)) {
        profile.lines.push_back({std::string(content.substr(span.begin, span.textEnd - span.begin)),
                                 std::string(content.substr(span.textEnd, span.end - span.textEnd)), std::nullopt});
    }
    return profile;
}

std::string JoinProfile(const ProfileText& profile) {
    std::string content = profile.byteOrderMark;
    for (const ProfileLine& line : profile.lines) {
        if (profile.encoding == ProfileEncoding::kUtf16Le) {
            content += line.original ? *line.original : Utf16LeFromAnsi(line.text + line.ending);
        } else {
            content += line.text;
            content += line.ending;
        }
    }
    return content + profile.strayByte;
}

// --- lookups and edits ------------------------------------------------------

std::optional<std::string> FindProfileValue(const ProfileText& profile, std::string_view section,
                                             std::string_view key) {
    const size_t header = FindSectionHeader(profile, section);
    if (header == kNone) return std::nullopt;
    const size_t line = FindKeyLine(profile, header, SectionEnd(profile, header), key);
    if (line == kNone) return std::nullopt;
    return std::string(RemoveQuotes(ParseLine(profile.lines[line].text).value));
}

void SetProfileValue(ProfileText& profile, std::string_view section, std::string_view key, std::string_view value) {
    const std::string newline = NewlineOf(profile);
    const size_t header = FindSectionHeader(profile, section);
    if (header == kNone) {
        AppendSection(profile, section, key, value, newline);
        return;
    }
    const size_t end = SectionEnd(profile, header);
    const size_t keyLine = FindKeyLine(profile, header, end, key);
    if (keyLine != kNone) {
        ProfileLine& line = profile.lines[keyLine];
        line.text = KeyValueText(ParseLine(line.text).name, value);  // keeps the file's spelling of the key
        line.original.reset();
        return;
    }
    InsertLineAfter(profile, LastKeyLineOrHeader(profile, header, end), KeyValueText(key, value), newline);
}

// --- integers ---------------------------------------------------------------

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = LowerAscii(c);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return 99;
}

}  // namespace

// The base a lowercase prefix selects: "0x" 16, "0o" 8, "0b" 2; 10 without
// one. Windows' integer reading knows no uppercase prefix: "0X1f" is a 0
// followed by other text.
uint32_t BaseOfPrefix(std::string_view value) {
    if (value.size() < 2 || value[0] != '0') return 10;
    switch (value[1]) {
        case 'x': return 16;
        case 'o': return 8;
        case 'b': return 2;
        default: return 10;
    }
}

uint32_t ParseLeadingInteger(std::string_view value) {
    while (!value.empty() && static_cast<unsigned char>(value.front()) <= ' ') value.remove_prefix(1);
    bool negative = false;
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    const uint32_t base = BaseOfPrefix(value);
    if (base != 10) value.remove_prefix(2);
    // Unsigned arithmetic wraps by definition, which is how oversized values
    // end up as their low 32 bits.
    uint32_t result = 0;
    for (const char c : value) {
        const int digit = DigitValue(c);
        if (digit >= static_cast<int>(base)) break;
        result = result * base + static_cast<uint32_t>(digit);
    }
    return negative ? 0u - result : result;
}

}  // namespace os::portable

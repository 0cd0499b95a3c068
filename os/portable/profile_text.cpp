#include "os/portable/profile_text.h"

#include "os/portable/text.h"

namespace os::portable {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kNone = static_cast<size_t>(-1);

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

void InsertLineAfter(ProfileText& profile, size_t index, std::string text, std::string_view newline) {
    ProfileLine& previous = profile.lines[index];
    if (previous.ending.empty()) previous.ending = newline;  // was the unterminated last line
    profile.lines.insert(profile.lines.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                         ProfileLine{std::move(text), std::string(newline)});
}

void AppendSection(ProfileText& profile, std::string_view section, std::string_view key, std::string_view value,
                   std::string_view newline) {
    if (!profile.lines.empty()) {
        ProfileLine& last = profile.lines.back();
        if (last.ending.empty()) last.ending = newline;
        if (ParseLine(last.text).kind != LineKind::kBlank) profile.lines.push_back({"", std::string(newline)});
    }
    profile.lines.push_back({"[" + std::string(section) + "]", std::string(newline)});
    profile.lines.push_back({KeyValueText(key, value), std::string(newline)});
}

}  // namespace

// --- splitting and joining --------------------------------------------------

ProfileText SplitProfile(std::string_view content) {
    ProfileText profile;
    if (content.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
        profile.byteOrderMark = kUtf8ByteOrderMark;
        content.remove_prefix(kUtf8ByteOrderMark.size());
    }
    while (!content.empty()) {
        const size_t newline = content.find('\n');
        ProfileLine line;
        line.text = content.substr(0, newline);
        if (newline != std::string_view::npos) line.ending = "\n";
        if (!line.ending.empty() && !line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.ending = "\r\n";
        }
        profile.lines.push_back(std::move(line));
        content.remove_prefix(newline == std::string_view::npos ? content.size() : newline + 1);
    }
    return profile;
}

std::string JoinProfile(const ProfileText& profile) {
    std::string content = profile.byteOrderMark;
    for (const ProfileLine& line : profile.lines) {
        content += line.text;
        content += line.ending;
    }
    return content;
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

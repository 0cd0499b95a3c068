// The font metrics reader (.DAT): a text file of entries, each a keyword line
// followed by the lines of its values. Besides the host's three entries it
// reads [PROP_HIGH], the widths of Windows-1252's characters 0x80..0xFF, which
// text beyond ASCII needs and which those files leave out.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "os/win32.h"
#include "toolkit/core/font_file.h"
#include "toolkit/core/game_directory.h"
#include "toolkit/core/shared_text.h"

namespace {

constexpr size_t kMetricsPathSize = 512;
constexpr int kPropRows = 12;
constexpr int kPropColumns = 8;
// [PROP_HIGH], our own entry: 16 rows of the widths of 0x80..0xFF. Rows 0
// to 13 (0x80..0xEF) go to the width table after [PROP]'s 96; rows 14 and
// 15 (0xF0..0xFF) past it.
constexpr int kPropHighRows = 16;
constexpr int kPropHighFirstWidth = kPropRows * kPropColumns;
constexpr int kPropHighTableRows = 14;

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The next line, or the next 511 bytes of a longer one, into line.
bool ReadLine(std::FILE* file, char* line) {
    return std::fgets(line, static_cast<int>(kSharedTextSize), file) != nullptr;
}

// Empty, white space only (the CR LF included), or a comment.
bool IsSkipped(const char* line) {
    if (line[0] == '#') return true;
    for (const char* p = line; *p != '\0'; ++p)
        if (!IsBlank(*p)) return false;
    return true;
}

// The line's first white-space-delimited word is exactly keyword.
bool StartsWithWord(const char* line, const char* keyword) {
    while (IsBlank(*line)) ++line;
    const size_t length = std::strlen(keyword);
    return std::strncmp(line, keyword, length) == 0 && (line[length] == '\0' || IsBlank(line[length]));
}

// Up to count integers separated by white space, as "%d %d ..." scans them:
// the first that does not parse ends the row. Returns how many were read.
int ReadIntegers(const char* line, long* values, int count) {
    int read = 0;
    while (read < count) {
        char* end = nullptr;
        const long value = std::strtol(line, &end, 10);
        if (end == line) break;
        values[read++] = value;
        line = end;
    }
    return read;
}

// A width is the value's low 8 bits, read as a signed byte: 200 is -56.
int8_t LowByte(long value) { return static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF)); }

// The 12 lines after [PROP], whatever they hold: row k sets widths[8k] to widths[8k + 7].
// A short row sets what it has; the rest keep their values.
void ReadPropBlock(std::FILE* file, char* line, GUIFontMetrics& metrics) {
    for (int row = 0; row < kPropRows; ++row) {
        if (!ReadLine(file, line)) return;
        long values[kPropColumns];
        const int read = ReadIntegers(line, values, kPropColumns);
        for (int column = 0; column < read; ++column)
            metrics.widths[row * kPropColumns + column] = LowByte(values[column]);
    }
}

// The 16 lines after [PROP_HIGH], as [PROP]'s are read.
void ReadPropHighBlock(std::FILE* file, char* line, GUIFontMetrics& metrics, int8_t* highWidths) {
    for (int row = 0; row < kPropHighRows; ++row) {
        if (!ReadLine(file, line)) return;
        long values[kPropColumns];
        const int read = ReadIntegers(line, values, kPropColumns);
        for (int column = 0; column < read; ++column) {
            if (row < kPropHighTableRows)
                metrics.widths[kPropHighFirstWidth + row * kPropColumns + column] = LowByte(values[column]);
            else if (highWidths != nullptr)
                highWidths[(row - kPropHighTableRows) * kPropColumns + column] = LowByte(values[column]);
        }
    }
}

// The one integer on the line after an entry's keyword, if there is one.
void ReadSingleValue(std::FILE* file, char* line, int8_t& target) {
    if (!ReadLine(file, line)) return;
    long value = 0;
    if (ReadIntegers(line, &value, 1) == 1) target = LowByte(value);
}

}  // namespace

void ReadFontMetrics(GUIFontMetrics* metrics, const char* relativePath) {
    const FpuModeScope ownMode;
    ReadFontFile(*metrics, nullptr, relativePath);
}

void ReadFontFile(GUIFontMetrics& metrics, int8_t* highWidths, const char* relativePath) {
    char path[kMetricsPathSize];
    if (!JoinGamePath(path, sizeof path, {relativePath})) return;
    std::FILE* file = os::OpenFile(path, "rb");
    if (file == nullptr) return;

    char* line = SharedText();
    while (ReadLine(file, line)) {
        if (IsSkipped(line)) continue;
        if (StartsWithWord(line, "[PROP]"))
            ReadPropBlock(file, line, metrics);
        else if (StartsWithWord(line, "[PROP_HIGH]"))
            ReadPropHighBlock(file, line, metrics, highWidths);
        else if (StartsWithWord(line, "[REPLACEMENT_SPACE_CHAR]"))
            ReadSingleValue(file, line, metrics.spaceWidth);
        else if (StartsWithWord(line, "[UNPROP]"))
            ReadSingleValue(file, line, metrics.fixedWidth);
    }
    std::fclose(file);
}

#include "common/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

// atof's white space, the "C" locale's isspace, spelt out so that no locale
// can add to it.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipDigits(const char* p) {
    while (IsDigit(*p)) ++p;
    return p;
}

// One past the decimal number's last character: digits with at most one
// point (at least one digit in all), then an exponent only when it has
// digits ("1.5e" is 1.5, as atof reads it). `p` itself when there is none.
const char* DecimalEnd(const char* p) {
    const char* integerEnd = SkipDigits(p);
    const char* end = integerEnd;
    if (*end == '.') end = SkipDigits(end + 1);
    if (integerEnd == p && end - p <= 1) return p;  // no digit at all
    if (*end == 'e' || *end == 'E') {
        const char* exponent = end + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        if (IsDigit(*exponent)) end = SkipDigits(exponent);
    }
    return end;
}

char* CopyCut(const char* text, size_t length, char* out, size_t size) {
    if (size == 0) return out;
    const size_t copied = length < size - 1 ? length : size - 1;
    std::memcpy(out, text, copied);
    out[copied] = '\0';
    return out;
}

char* Write(float value, std::chars_format format, int precision, char* out, size_t size) {
    // Room for every float: "%.2f" of the largest is 39 digits, a sign, the point and two decimals.
    char text[64];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), format, precision);
    const size_t length = written.ec == std::errc{} ? static_cast<size_t>(written.ptr - text) : 0;
    return CopyCut(text, length, out, size);
}

}  // namespace

float ReadDecimalFloat(const char* text) {
    if (text == nullptr) return 0;
    const char* p = text;
    while (IsCSpace(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    const char* end = DecimalEnd(p);
    if (end == p) return 0;
    // Through double, as atof's result was converted before: the float is the
    // same one atof would have given.
    double magnitude = 0;
    const std::from_chars_result read = std::from_chars(p, end, magnitude, std::chars_format::general);
    if (read.ec == std::errc::result_out_of_range) {
        // Beyond a double either way. Too large is not finite; too small is a
        // zero, signed as atof gives it.
        const char* exponent = std::find_if(p, end, [](char c) { return c == 'e' || c == 'E'; });
        const bool tooSmall = exponent != end && exponent[1] == '-';
        return tooSmall && negative ? -0.0f : 0.0f;
    }
    if (read.ec != std::errc{}) return 0;
    const float value = static_cast<float>(negative ? -magnitude : magnitude);
    return std::isfinite(value) ? value : 0.0f;
}

char* WriteFloatG(float value, char* out, size_t size) {
    return Write(value, std::chars_format::general, 6, out, size);
}

char* WriteFloatGDigits(float value, int digits, char* out, size_t size) {
    return Write(value, std::chars_format::general, digits < 1 ? 1 : digits, out, size);
}

char* WriteFloatFixed2(float value, char* out, size_t size) {
    return Write(value, std::chars_format::fixed, 2, out, size);
}

// Numbers in files and texts: read and written by our own code, as the "C"
// locale's atof, "%g" and "%.2f" read and write them, with what atof would
// read as infinite or not-a-number taken as 0.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "common/number_text.h"

namespace {

float FromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t BitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Compares bits, so that -0 and 0 count as different.
#define EXPECT_SAME_FLOAT(actual, expected) EXPECT_EQ(BitsOf(actual), BitsOf(expected))

TEST(ReadDecimalFloat, HandWrittenCases) {
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        // Decimals as atof reads them.
        {"2.5", 2.5f}, {"  \t\n-3.25e1", -32.5f}, {"2.5e1", 25}, {"+7", 7}, {".5", 0.5f}, {"5.", 5},
        {"-.5", -0.5f}, {"0.1", 0.1f}, {"12abc", 12}, {"1..2", 1}, {"1-2", 1}, {"007", 7},
        {"1.5e", 1.5f}, {"1e+", 1}, {"2E-1", 0.2f}, {"1e-45", FromBits(1)}, {"-0", -0.0f},
        {"3.4028235e38", FLT_MAX},
        // Exactly between two floats after rounding to double first, as atof's
        // double was: ties to even gives 1, where reading straight into a float
        // would give the float above.
        {"1.0000000596046447753906251", 1.0f},
        // Not a decimal number.
        {"", 0}, {".", 0}, {"-", 0}, {"+-1", 0}, {"e5", 0}, {"abc", 0}, {"inf", 0}, {"-inf", 0}, {"INF", 0},
        {"infinity", 0}, {"nan", 0}, {"NaN(1)", 0}, {" 0x10", 0}, {"0X1p4", 0},
        // Not finite as a float: 0, not an infinity.
        {"1e999", 0}, {"-1e999", 0}, {"1e39", 0}, {"3.5e38", 0}, {"-3.5e38", 0},
        // Below every float: a zero of the number's sign, as atof gives it.
        {"1e-400", 0.0f}, {"-1e-400", -0.0f}, {"-1e-50", -0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        EXPECT_SAME_FLOAT(ReadDecimalFloat(c.text), c.expected);
    }
    EXPECT_EQ(ReadDecimalFloat(nullptr), 0.0f);
}

// Random decimal texts, in and out of range: where the C library's strtod
// reads a finite float, ours reads the same bits.
TEST(ReadDecimalFloat, SweepAgreesWithStrtodOnDecimals) {
    std::mt19937 random(22);
    const char* const kSigns[] = {"", "-", "+"};
    int compared = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text = kSigns[random() % 3];
        const int integerDigits = static_cast<int>(random() % 12);
        for (int d = 0; d < integerDigits; ++d) text += static_cast<char>('0' + random() % 10);
        if (random() % 2) {
            text += '.';
            const int fractionDigits = static_cast<int>(random() % 12);
            for (int d = 0; d < fractionDigits; ++d) text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 2) text += "e" + std::to_string(static_cast<int>(random() % 100) - 50);
        const float expected = static_cast<float>(std::strtod(text.c_str(), nullptr));
        SCOPED_TRACE(text);
        if (!std::isfinite(expected)) {
            ASSERT_EQ(ReadDecimalFloat(text.c_str()), 0.0f);
            continue;
        }
        ASSERT_EQ(BitsOf(ReadDecimalFloat(text.c_str())), BitsOf(expected));
        ++compared;
    }
    EXPECT_GT(compared, 150000);
}

// What %g and %.2f would write; the project's writers must agree on every
// float, so one float in every 2003 bit patterns (every exponent, both signs,
// subnormals, infinities and NaNs) and the slider values k / 100 are compared.
TEST(WriteFloat, SweepAgreesWithPrintfInTheCLocale) {
    char ours[64];
    char theirs[64];
    // False, with the failure reported, at the first difference.
    const auto same = [&](float f) {
        std::snprintf(theirs, sizeof theirs, "%g", static_cast<double>(f));
        EXPECT_STREQ(WriteFloatG(f, ours, sizeof ours), theirs) << "bits " << std::hex << BitsOf(f);
        if (std::strcmp(ours, theirs) != 0) return false;
        std::snprintf(theirs, sizeof theirs, "%.2f", static_cast<double>(f));
        EXPECT_STREQ(WriteFloatFixed2(f, ours, sizeof ours), theirs) << "bits " << std::hex << BitsOf(f);
        return std::strcmp(ours, theirs) == 0;
    };
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 2003)
        if (!same(FromBits(static_cast<uint32_t>(bits)))) return;
    for (int k = -100000; k <= 100000; ++k)
        if (!same(static_cast<float>(k) / 100.0f)) return;
    for (const float f : {0.0f, -0.0f, 0.005f, 0.015f, 2.871505f, 1e-5f, 123456.5f, 999999.5f, FLT_MAX, -FLT_MAX,
                          FLT_MIN, FromBits(1), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()})
        if (!same(f)) return;
}

TEST(WriteFloat, HandWrittenCasesAndCutting) {
    char out[32];
    EXPECT_STREQ(WriteFloatG(0.05f, out, sizeof out), "0.05");
    EXPECT_STREQ(WriteFloatG(2.871505f, out, sizeof out), "2.87151");
    EXPECT_STREQ(WriteFloatG(1234.5678f, out, sizeof out), "1234.57");
    EXPECT_STREQ(WriteFloatG(1e-5f, out, sizeof out), "1e-05");
    EXPECT_STREQ(WriteFloatG(1e6f, out, sizeof out), "1e+06");
    EXPECT_STREQ(WriteFloatG(-20, out, sizeof out), "-20");
    EXPECT_STREQ(WriteFloatFixed2(12.5f, out, sizeof out), "12.50");
    EXPECT_STREQ(WriteFloatFixed2(-0.001f, out, sizeof out), "-0.00");
    // Cut as snprintf cuts: size - 1 characters and the terminator.
    EXPECT_STREQ(WriteFloatG(123456, out, 4), "123");
    EXPECT_STREQ(WriteFloatFixed2(12.5f, out, 1), "");
    out[0] = '#';
    EXPECT_EQ(WriteFloatG(1, out, 0), out);
    EXPECT_EQ(out[0], '#');
}

TEST(WriteFloat, GivenDigits) {
    char out[32];
    EXPECT_STREQ(WriteFloatGDigits(3.00163e-5f, 6, out, sizeof out), "3.00163e-05");
    EXPECT_STREQ(WriteFloatGDigits(3.00163e-5f, 5, out, sizeof out), "3.0016e-05");
    EXPECT_STREQ(WriteFloatGDigits(1.0f / 3, 9, out, sizeof out), "0.333333343");
    EXPECT_STREQ(WriteFloatGDigits(12.5f, 1, out, sizeof out), "1e+01");
    EXPECT_STREQ(WriteFloatGDigits(12.5f, 0, out, sizeof out), "1e+01");  // at least one digit
}

}  // namespace

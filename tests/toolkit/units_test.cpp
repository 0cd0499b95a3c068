// Layout units and the number helpers.
#include <cstring>

#include <limits>
#include <string>

#include "toolkit/core/value_text.h"
#include "toolkit_fixture.h"

namespace {

class UnitsTest : public ToolkitTest {};

struct ConversionCase {
    int width, height;
    float in;
    float toScreenX, toScreenY, fromScreenX, heightToWidth;
};

TEST_F(UnitsTest, ConversionsFollowTheScreenSize) {
    const ConversionCase cases[] = {
        // x scales by the width, y and lengths by the height
        {1280, 1024, 512, 640, 512, 409.6f, 409.6f},
        {1280, 1024, 100, 125, 100, 80, 80},
        {1024, 768, 30, 30, 22.5f, 30, 22.5f},
        {1024, 1024, 1024, 1024, 1024, 1024, 1024},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " of " << c.in);
        SetScreen(c.width, c.height);
        EXPECT_FLOAT_EQ(ToScreenX(c.in), c.toScreenX);
        EXPECT_FLOAT_EQ(ToScreenY(c.in), c.toScreenY);
        EXPECT_FLOAT_EQ(FromScreenX(c.in), c.fromScreenX);
        EXPECT_FLOAT_EQ(HeightToWidth(c.in), c.heightToWidth);
    }
    SetScreen(1280, 1024);
    EXPECT_EQ(FromScreenX(640), 512.0f);
}

TEST_F(UnitsTest, LengthDrawnAlongXIsAsLongAsAlongY) {
    SetScreen(1024, 768);
    EXPECT_EQ(ToScreenY(30), 22.5f);
    EXPECT_EQ(ToScreenX(HeightToWidth(30)), 22.5f);
}

TEST_F(UnitsTest, HeightToWidthRoundsToFloatOnlyOnce) {
    // 1024/1280 is not a float; rounding it to one first gives another result.
    SetScreen(1280, 1024);
    const float length = 3.3f;
    const float once = static_cast<float>(0.8L * length);
    EXPECT_EQ(HeightToWidth(length), once);
    EXPECT_NE(HeightToWidth(length), 0.8f * length);
}

// x / 1024 * width is rounded to float once, from the exact product, whatever
// the size the host reports. Here the exact product, 1071384.8125 and a
// little more (0x1.000496p0 / 1024 * 1097021283), lies just above halfway
// between two floats; a double, which cannot hold all of it, lands on
// halfway and would round down to 1071384.75.
TEST_F(UnitsTest, HugeScreenSizeStillRoundsOnceFromTheExactProduct) {
    SetScreen(1097021283, 1097021283);
    EXPECT_EQ(ToScreenX(0x1.000496p0f), 1071384.875f);
    EXPECT_EQ(ToScreenY(0x1.000496p0f), 1071384.875f);
}

TEST_F(UnitsTest, ScreenSizeIsReadAtEveryConversion) {
    SetScreen(1280, 1024);
    EXPECT_EQ(ToScreenX(512), 640.0f);
    SetScreen(800, 600);
    EXPECT_EQ(ToScreenX(512), 400.0f);
    EXPECT_EQ(ToScreenY(512), 300.0f);
}

TEST(NumbersTest, RoundFloatRoundsHalfUp) {
    EXPECT_EQ(RoundFloat(2.5), 3.0);
    EXPECT_EQ(RoundFloat(-2.5), -2.0);
    EXPECT_EQ(RoundFloat(2.49), 2.0);
    EXPECT_EQ(RoundFloat(-2.51), -3.0);
}

TEST(NumbersTest, FloatToStringSharesOneBuffer) {
    const char* first = FloatToString(0.5f);
    EXPECT_STREQ(first, "0.5");
    const char* second = FloatToString(1234567.0f);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "1.23457e+06");  // "%g": six significant digits
    EXPECT_STREQ(FloatToString(-3.0f), "-3");
}

// A slider's value text is kept between frames; whatever was kept before, it
// is the value's own "%.2f".
TEST(NumbersTest, ValueTextIsTheValueWithTwoDecimals) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0.00"},
        {-0.0f, "-0.00"},
        {2.5f, "2.50"},
        {-2.5f, "-2.50"},
        {2.675f, "2.67"},  // stored as 2.67499995...
        {0.125f, "0.12"},  // a tie rounds to even
        {1e10f, "10000000000.00"},
        // The largest float, every digit of it.
        {3.4028235e38f, "340282346638528859811704183484516925440.00"},
        {-3.4028235e38f, "-340282346638528859811704183484516925440.00"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const auto& c : cases) EXPECT_STREQ(ValueText(c.value), c.text) << c.value;
    // Far more values than are kept, then all of them again in the other order.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(ValueText(static_cast<float>(i)), std::to_string(i) + ".00");
    for (int i = 999; i >= 0; --i) ASSERT_EQ(ValueText(static_cast<float>(i)), std::to_string(i) + ".00");
    for (const auto& c : cases) EXPECT_STREQ(ValueText(c.value), c.text) << c.value;
}

}  // namespace

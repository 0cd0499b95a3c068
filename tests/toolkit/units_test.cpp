// Layout units and the number helpers.
#include <cstring>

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

}  // namespace

// The sine, cosine and arc cosine pxr computes the same on every platform:
// as close to the C library's as a double allows, and exact where the answer is.

#include <gtest/gtest.h>

#include <cmath>

#include "portable_math.h"

namespace {

namespace pm = pxr::portable;

TEST(PortableMath, AgreesWithTheCLibraryToTheLastBitsOfADouble) {
    // Angles pxr meets: half of up to a turn each way, and slerp's arcs.
    for (double x = -7.0; x <= 7.0; x += 0.0137) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(pm::Sin(x), std::sin(x), 4e-16);
        EXPECT_NEAR(pm::Cos(x), std::cos(x), 4e-16);
    }
    for (double d = -1.0; d <= 1.0; d += 0.00173) {
        SCOPED_TRACE(d);
        EXPECT_NEAR(pm::Acos(d), std::acos(d), 1e-15);
    }
}

TEST(PortableMath, ExactAtTheLandmarks) {
    EXPECT_EQ(pm::Sin(0.0), 0.0);
    EXPECT_EQ(pm::Cos(0.0), 1.0);
    EXPECT_EQ(pm::Acos(1.0), 0.0);
    EXPECT_EQ(pm::Acos(0.0), pm::kPi / 2);
    EXPECT_EQ(pm::Acos(-1.0), pm::kPi);
    EXPECT_EQ(pm::Acos(0.5), pm::kPi / 3);
    // Quadrants: the sign and the function change every quarter turn.
    EXPECT_NEAR(pm::Sin(pm::kPi / 2), 1.0, 1e-16);
    EXPECT_NEAR(pm::Cos(pm::kPi), -1.0, 1e-16);
    EXPECT_NEAR(pm::Sin(-pm::kPi / 6), -0.5, 1e-16);
    EXPECT_NEAR(pm::Cos(5 * pm::kPi / 3), 0.5, 1e-15);
    EXPECT_NEAR(pm::Sin(3 * pm::kPi / 2 + 0.25), -std::cos(0.25), 3e-16);
}

}  // namespace

// FindFirstKeyNotBelow against the plain scan it stands for.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animation/animation.h"
#include "animation/key_search.h"

namespace {

int FirstKeyNotBelowByScan(const std::vector<FovKey>& keys, int count, float t) {
    for (int i = 0; i < count; ++i) {
        if (!(keys[i].time < t)) return i;
    }
    return count;
}

// Every prefix of a table with repeated times, at times before, on, between
// and after its keys.
TEST(FindFirstKeyNotBelow, AgreesWithAScanFromTheFirstKey) {
    const std::vector<FovKey> keys = {{0, 0}, {1, 0}, {1, 0}, {1, 0}, {2, 0}, {5, 0}, {5, 0}, {9, 0}};
    const float times[] = {-1, 0, 0.5f, 1, 1.5f, 2, 3, 5, 8.999f, 9, 10, NAN};
    for (int count = 0; count <= static_cast<int>(keys.size()); ++count) {
        for (const float t : times) {
            SCOPED_TRACE(testing::Message() << "count " << count << ", t " << t);
            EXPECT_EQ(FindFirstKeyNotBelow(keys.data(), count, t), FirstKeyNotBelowByScan(keys, count, t));
        }
    }
}

TEST(FindFirstKeyNotBelow, PicksTheFirstOfEqualTimes) {
    const std::vector<RotationKey> keys = {{0, {}}, {4, {}}, {4, {}}, {4, {}}, {7, {}}};
    EXPECT_EQ(FindFirstKeyNotBelow(keys.data(), 5, 4.0f), 1);
    EXPECT_EQ(FindFirstKeyNotBelow(keys.data(), 5, 4.5f), 4);
    EXPECT_EQ(FindFirstKeyNotBelow(keys.data(), 5, 8.0f), 5);
    EXPECT_EQ(FindFirstKeyNotBelow<RotationKey>(nullptr, 0, 1.0f), 0);
}

// Searching from a hint gives the same key whatever the hint, including hints
// out of range.
TEST(FindFirstKeyNotBelowFrom, AgreesWithTheSearchFromTheFirstKeyForEveryHint) {
    std::vector<FovKey> keys;
    for (int i = 0; i < 40; ++i) keys.push_back({static_cast<float>(i / 3), 0});  // runs of equal times
    const float times[] = {-1, 0, 0.5f, 1, 4, 6.5f, 7, 12.9f, 13, 14, NAN};
    for (int count = 0; count <= static_cast<int>(keys.size()); count += 7) {
        for (int hint = -2; hint <= count + 2; ++hint) {
            for (const float t : times) {
                SCOPED_TRACE(testing::Message() << "count " << count << ", hint " << hint << ", t " << t);
                EXPECT_EQ(FindFirstKeyNotBelowFrom(keys.data(), count, t, hint),
                          FirstKeyNotBelowByScan(keys, count, t));
            }
        }
    }
}

}  // namespace

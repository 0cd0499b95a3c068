/*
 * Drives the emulated keyboard through os::port::SetKeyDown and checks what os::GetKeyState
 * reports afterwards. A held key sets the high bits of the result, and bit 0 flips on each new
 * press. The key state lives outside the fixture, so the fixture resets it before and after each
 * test to keep one test's presses out of the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "os/port.h"
#include "os/win32.h"

namespace {

constexpr int kCapsLock = 20;
constexpr int kLetterA = 'A';
// As a signed 16-bit number this is -128, so a held key can also be recognised by its sign; bit 0
// is clear here and set in the value below.
constexpr int16_t kHeld = static_cast<int16_t>(0xFF80);
constexpr int16_t kHeldToggled = static_cast<int16_t>(0xFF81);

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { os::port::ResetKeyboard(); }
    void TearDown() override { os::port::ResetKeyboard(); }
};

struct KeyStep {
    bool down;
    int16_t expected;
};

// Every key flips its toggle bit on a press (Caps Lock is just the one people
// see), and a repeated press while held is auto-repeat, not a new press.
TEST_F(KeyboardTest, HeldAndToggleStateFollowPresses) {
    const std::vector<KeyStep> steps = {
        {true, kHeldToggled}, {true, kHeldToggled}, {false, 1}, {false, 1}, {true, kHeld}, {false, 0},
    };
    for (const int key : {kCapsLock, kLetterA}) {
        // The second key must still read 0 here, although the first has been through every step.
        EXPECT_EQ(os::GetKeyState(key), 0);
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "key " << key << " step " << i);
            os::port::SetKeyDown(key, steps[i].down);
            EXPECT_EQ(os::GetKeyState(key), steps[i].expected);
        }
    }
}

TEST_F(KeyboardTest, KeysAreIndependent) {
    os::port::SetKeyDown(kLetterA, true);
    EXPECT_EQ(os::GetKeyState(kLetterA + 1), 0);
    EXPECT_EQ(os::GetKeyState(kCapsLock), 0);
}

TEST_F(KeyboardTest, ResetReleasesKeysAndClearsToggles) {
    os::port::SetKeyDown(kCapsLock, true);
    os::port::SetKeyDown(kLetterA, true);
    os::port::SetKeyDown(kLetterA, false);
    os::port::ResetKeyboard();
    EXPECT_EQ(os::GetKeyState(kCapsLock), 0);
    EXPECT_EQ(os::GetKeyState(kLetterA), 0);
}

TEST_F(KeyboardTest, OutOfRangeKeysReportNothing) {
    for (const int key : {-1, 256, 100000}) {
        os::port::SetKeyDown(key, true);  // must not touch any real key's state
        EXPECT_EQ(os::GetKeyState(key), 0) << key;
    }
    // Keys 0 and 255 are the ends of the range, and where a masked index would land: 256 & 0xFF is
    // 0, -1 & 0xFF is 255.
    EXPECT_EQ(os::GetKeyState(0), 0);
    EXPECT_EQ(os::GetKeyState(255), 0);
    os::port::SetKeyDown(255, true);
    EXPECT_EQ(os::GetKeyState(255), kHeldToggled);
}

}  // namespace

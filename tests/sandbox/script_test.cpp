/*
 * Checks the sandbox's script language, its key tables and its frame clock, without opening a
 * window or starting a host. The script tests feed literal text to ParseScript and compare the
 * flat list of actions it fills in, where holds and frame ranges have been expanded into
 * single-frame actions. Because that list runs in frame order and not in the order of the text,
 * its indices are worked out by hand from the frames. The key tests tie names and SDL scancodes to
 * the same Win32 codes, and the clock test adds up frame lengths.
 */
#include <gtest/gtest.h>

#include <string>

#include "demo_script.h"
#include "keys.h"
#include "run.h"
#include "sdl_keys.h"
#include "script.h"

using sandbox::Action;
using sandbox::ActionKind;

namespace {

// A failed parse is reported with its line and message but does not stop the test, so the caller
// goes on with whatever the script holds. Callers that index actions therefore assert the size
// first.
sandbox::Script Parse(const std::string& text) {
    sandbox::Script script;
    sandbox::ScriptError error;
    EXPECT_TRUE(sandbox::ParseScript(text, script, error)) << "line " << error.line << ": " << error.message;
    return script;
}

}  // namespace

TEST(SandboxKeys, NamesAndCodes) {
    const struct {
        const char* name;
        // The expected code, with 0 standing for a name that is no key. Letter case is ignored.
        // One digit names the digit key ("1" is 49), while two or more digits are a decimal code
        // ("01" is 1, "09" is 9), so hexadecimal and 256 give 0.
        int code;
    } cases[] = {
        {"a", 65},      {"Z", 90},          {"7", 55},      {"Num5", 101},   {"num 5", 101}, {"Num0", 96},
        {"Num9", 105},  {"Num*", 106},      {"num+", 107},  {"Num-", 109},   {"Num.", 110},  {"Num/", 111},
        {"F1", 112},    {"f12", 123},       {"Alt", 18},    {"Shift", 16},   {"Ctrl", 17},   {"CapsLock", 20},
        {"Space", 32},  {"Spacebar", 32},   {"Enter", 13},  {"Backspace", 8}, {"Left", 37},  {"Down", 40},
        {";", 186},     {"=", 187},         {"Comma", 188}, {"-", 189},      {".", 190},     {"/", 191},
        {"`", 192},     {"[", 219},         {"\\", 220},    {"]", 221},      {"'", 222},     {"255", 255},
        {"1", 49},      {"01", 1},          {"09", 9},      {"F13", 0},         {"Num10", 0},   {"256", 0},      {"0x41", 0},    {"Foo", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(sandbox::VirtualKeyFromName(c.name), c.code) << c.name;
    // Round trip over all codes: each must have a name that reads back as itself. Codes 1 to 9
    // cannot be named by their bare digit, since "1" would come back as 49.
    for (int code = 1; code <= 255; ++code)
        EXPECT_EQ(sandbox::VirtualKeyFromName(sandbox::VirtualKeyName(code)), code) << sandbox::VirtualKeyName(code);
}

TEST(SandboxKeys, WindowKeysGiveWin32VirtualKeys) {
    const struct {
        SDL_Scancode scancode;
        // All codes that one physical key sets, compared in order. A sided modifier gives the
        // general code first and then its own: left Shift is 16, then 160. A key without a mapping
        // gives an empty list.
        std::vector<int> keys;
    } cases[] = {
        {SDL_SCANCODE_A, {65}},           {SDL_SCANCODE_Z, {90}},           {SDL_SCANCODE_0, {48}},
        {SDL_SCANCODE_1, {49}},           {SDL_SCANCODE_9, {57}},           {SDL_SCANCODE_KP_0, {96}},
        {SDL_SCANCODE_KP_1, {97}},        {SDL_SCANCODE_KP_9, {105}},       {SDL_SCANCODE_KP_MULTIPLY, {106}},
        {SDL_SCANCODE_KP_PLUS, {107}},    {SDL_SCANCODE_KP_MINUS, {109}},   {SDL_SCANCODE_KP_PERIOD, {110}},
        {SDL_SCANCODE_KP_DIVIDE, {111}},  {SDL_SCANCODE_KP_ENTER, {13}},    {SDL_SCANCODE_F1, {112}},
        {SDL_SCANCODE_F12, {123}},        {SDL_SCANCODE_LEFT, {37}},        {SDL_SCANCODE_DOWN, {40}},
        {SDL_SCANCODE_LSHIFT, {16, 160}}, {SDL_SCANCODE_RSHIFT, {16, 161}}, {SDL_SCANCODE_LCTRL, {17, 162}},
        {SDL_SCANCODE_RALT, {18, 165}},   {SDL_SCANCODE_CAPSLOCK, {20}},    {SDL_SCANCODE_BACKSPACE, {8}},
        {SDL_SCANCODE_RETURN, {13}},      {SDL_SCANCODE_SPACE, {32}},       {SDL_SCANCODE_SEMICOLON, {186}},
        {SDL_SCANCODE_EQUALS, {187}},     {SDL_SCANCODE_COMMA, {188}},      {SDL_SCANCODE_MINUS, {189}},
        {SDL_SCANCODE_PERIOD, {190}},     {SDL_SCANCODE_SLASH, {191}},      {SDL_SCANCODE_GRAVE, {192}},
        {SDL_SCANCODE_LEFTBRACKET, {219}}, {SDL_SCANCODE_BACKSLASH, {220}}, {SDL_SCANCODE_RIGHTBRACKET, {221}},
        {SDL_SCANCODE_APOSTROPHE, {222}}, {SDL_SCANCODE_APPLICATION, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(sandbox::VirtualKeysOf(c.scancode), c.keys) << SDL_GetScancodeName(c.scancode);
}

TEST(SandboxScript, HoldPressesBeforeTheFirstFrameAndReleasesAfterTheLast) {
    // The lines are deliberately out of frame order, and the comment and blank lines still count
    // towards line numbers.
    const sandbox::Script script = Parse(
        "# flight\n"
        "3 key hold Alt C\n"
        "10-129 key hold I   # two seconds\n"
        "20 mouse 600 -2.5\n"
        "  \n"
        "5-6 screenshot shot.png\n"
        "40 print at the end\n");
    // Four actions from holding two keys, two from the screenshot range, two from holding I, one
    // mouse move and one print.
    ASSERT_EQ(script.actions.size(), 10u);
    // Compares only frame, kind and code; text, line and mouse distance are checked separately
    // where they matter.
    const auto is = [](const Action& a, int frame, ActionKind kind, int code) {
        return a.frame == frame && a.kind == kind && a.code == code;
    };
    EXPECT_TRUE(is(script.actions[0], 3, ActionKind::KeyDown, 18));
    EXPECT_TRUE(is(script.actions[1], 3, ActionKind::KeyDown, 67));
    // A hold on a single frame is pressed on it and released on the next, so frame 3 gives
    // releases on frame 4, in the order of the keys.
    EXPECT_TRUE(is(script.actions[2], 4, ActionKind::KeyUp, 18));
    EXPECT_TRUE(is(script.actions[3], 4, ActionKind::KeyUp, 67));
    // A range writes one picture per frame, with the frame number put before the extension so that
    // the files do not overwrite each other.
    EXPECT_EQ(script.actions[4].text, "shot-5.png");
    EXPECT_EQ(script.actions[5].text, "shot-6.png");
    EXPECT_TRUE(is(script.actions[6], 10, ActionKind::KeyDown, 73));
    EXPECT_TRUE(is(script.actions[7], 20, ActionKind::MouseMove, 0));
    EXPECT_FLOAT_EQ(script.actions[7].dy, -2.5f);
    EXPECT_EQ(script.actions[8].text, "at the end");
    EXPECT_EQ(script.actions[8].line, 7);
    EXPECT_TRUE(is(script.actions[9], 130, ActionKind::KeyUp, 73));
    // The release after the hold does not lengthen the run.
    EXPECT_EQ(script.lastFrame, 129);
}

TEST(SandboxScript, EndStopsTheRunAndEveryCommandParses) {
    const sandbox::Script script = Parse(
        "1 button hold left\n2 button down right\n3 button up right\n4-5 wheel up\n6 wheel down\n"
        "7 reset\n8 screen 800 600\n9 key down 65 B\n9 key up A\n10 key down Num 5 num 6\n12 end\n");
    EXPECT_EQ(script.lastFrame, 12);
    EXPECT_TRUE(script.ends);
    // Holding the button gives two actions, the wheel range two, and each two-key line two; the
    // "end" line sets the last frame but adds no action.
    ASSERT_EQ(script.actions.size(), 14u);
    EXPECT_EQ(script.actions[12].code, 101);  // "Num 5", one key in two words
    EXPECT_EQ(script.actions[13].code, 102);
    EXPECT_FALSE(Parse("3 key down A\n").ends);
    EXPECT_EQ(script.actions[1].kind, ActionKind::ButtonUp);  // the hold's release, before frame 2
    EXPECT_EQ(script.actions[1].frame, 2);
    EXPECT_EQ(script.actions[7].kind, ActionKind::Reset);
    EXPECT_EQ(script.actions[8].kind, ActionKind::Screen);
    // A screen action carries its width in code and its height in a field of its own.
    EXPECT_EQ(script.actions[8].code, 800);
    EXPECT_EQ(script.actions[8].height, 600);
}

TEST(SandboxScript, ErrorsNameTheirLine) {
    const struct {
        // A std::string rather than a pointer, because the last case builds its text at run time
        // and the table must own it.
        std::string text;
        int line;
        // Only a part of the message, so the wording around it may change without breaking the
        // case.
        const char* says;
    } cases[] = {
        {"1 key hold Alt\n2 key down Foo\n", 2, "unknown key \"Foo\""},
        {"\n\n3 jump\n", 3, "unknown command \"jump\""},
        {"0 reset\n", 1, "frames are numbered 1"},
        {"10-5 reset\n", 1, "ends before it starts"},
        {"x reset\n", 1, "not a whole number"},
        {"1-x reset\n", 1, "not a whole number"},
        {"1\n", 1, "a command must follow"},
        {"1 key press A\n", 1, "down, up or hold"},
        {"1 key down\n", 1, "key down|up|hold KEY"},
        {"1 mouse 5\n", 1, "mouse DX DY"},
        {"1 mouse 5 nan\n", 1, "not a number"},
        {"1 mouse 5 1e30\n", 1, "not a number"},
        {"1 button down top\n", 1, "unknown button"},
        {"1 wheel sideways\n", 1, "wheel up"},
        {"1 screen 8 600\n", 1, "screen sides"},
        {"1 screen 800 99999\n", 1, "screen sides"},
        {"1 screenshot\n", 1, "screenshot FILE.png"},
        {"1-3 end\n", 1, "one frame"},
        {"5 end\n6 end\n", 2, "a second \"end\""},
        {"5 end\n9 reset\n", 2, "after the \"end\""},
        {"1 reset now\n", 1, "expected \"reset\""},
        {"20000000 reset\n", 1, "frames are numbered"},
        // A short line must not ask for gigabytes: a million actions at most,
        // and 64 MiB of text (here 100 000 copies of 1000 bytes).
        {"1-10000000 wheel up\n", 1, "more than 1000000 actions"},
        {"1 reset\n1-1000000 wheel up\n", 2, "more than 1000000 actions"},
        {"1-100000 print " + std::string(1000, 'x') + "\n", 1, "64 MiB of text"},
    };
    for (const auto& c : cases) {
        // Fresh objects for each case, so that a line or message left by the previous failure
        // cannot satisfy this one.
        sandbox::Script script;
        sandbox::ScriptError error;
        EXPECT_FALSE(sandbox::ParseScript(c.text, script, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.message.find(c.says), std::string::npos) << c.text << " -> " << error.message;
    }
}

TEST(SandboxScript, DemonstrationParses) {
    sandbox::Script script;
    sandbox::ScriptError error;
    EXPECT_TRUE(sandbox::ParseScript(sandbox::kDemoScript, script, error)) << error.line << ": " << error.message;
    // More than ten seconds at 60 frames a second, which guards against a demonstration that
    // parses but is cut short.
    EXPECT_GT(script.lastFrame, 600);
}

// A frame at 60 a second lasts 16.67 ms, which whole milliseconds cannot hold. Using 16 throughout
// would add up to 960 and 17 to 1020, so the lengths must alternate: 20 frames of 16 and 40 of 17
// make 1000.
TEST(SandboxClock, SixtyFramesMakeASecond) {
    uint32_t total = 0;
    for (int n = 1; n <= 60; ++n) {
        const uint32_t ms = sandbox::FrameMilliseconds(n, 60);
        EXPECT_TRUE(ms == 16 || ms == 17) << n;
        total += ms;
    }
    EXPECT_EQ(total, 1000u);
    // Frames count from 1. The values fit the difference of rounded-down elapsed times: 16 - 0 for
    // the first frame, 33 - 16 for the second.
    EXPECT_EQ(sandbox::FrameMilliseconds(1, 60), 16u);
    EXPECT_EQ(sandbox::FrameMilliseconds(2, 60), 17u);
    EXPECT_EQ(sandbox::FrameMilliseconds(7, 1000), 1u);
    EXPECT_EQ(sandbox::FrameMilliseconds(3, 1), 1000u);
}

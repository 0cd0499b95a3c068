// Key state and key names.
#include <string>

#include "plugin_fixture.h"
#include "settings/keys.h"

namespace {

// Covers how key codes are read and shown: whether a code is held, which held code is reported,
// and its full and short names. Codes below 256 are keyboard and mouse keys as Windows numbers
// them; 256 to 260 are the mouse buttons and the two wheel directions. Keys are held on the
// simulated host, and wheel turns are seen after a frame has run.
class KeysTest : public PluginTest {};

TEST_F(KeysTest, KeyboardAndMouseControls) {
    // Code 0 means no key, so it never counts as pressed.
    EXPECT_FALSE(IsKeyPressed(0));
    Hold(vk::I);
    EXPECT_TRUE(IsKeyPressed(73));
    EXPECT_FALSE(IsKeyPressed(74));

    hostsim::TurnWheel(true);
    Frame();
    EXPECT_TRUE(IsKeyPressed(259));
    EXPECT_FALSE(IsKeyPressed(260));
    // 260 is the last mouse code; anything above it reads as not pressed.
    EXPECT_FALSE(IsKeyPressed(261));
    EXPECT_FALSE(IsKeyPressed(0xFFFF));
    Frame();
    EXPECT_FALSE(IsKeyPressed(259));  // the wheel shows for one frame
}

TEST_F(KeysTest, CapsLockToggleAloneIsNotHeld) {
    // A press and release leaves only the toggle state set, so testing the key state for nonzero
    // would wrongly report it as held.
    Hold(20);
    Release(20);  // toggled on, not held
    EXPECT_FALSE(IsKeyPressed(20));
}

TEST_F(KeysTest, PressedKeyIsTheLowestHeld) {
    EXPECT_EQ(GetPressedKey(), 0);
    hostsim::TurnWheel(false);
    Frame();
    EXPECT_EQ(GetPressedKey(), 260);
    Hold(65);
    Hold(16);
    // The code decides, not the order of pressing: of 260, 65 and 16, held in that order, 16 is
    // returned.
    EXPECT_EQ(GetPressedKey(), 16);
}

TEST_F(KeysTest, NamesOfEveryKind) {
    // Codes without a name of their own come out as the character with that code, such as 108 as
    // "l" and 124 as "|". Past 260 the name is empty.
    const std::pair<int, std::string> cases[] = {
        {0, ""},          {1, "LMB"},        {2, "RMB"},          {4, "MMB"},       {8, "Backspace"},
        {9, "Tab"},       {13, "Enter"},     {16, "Shift"},       {17, "Ctrl"},     {18, "Alt"},
        {19, "Pause"},    {20, "CapsLock"},  {27, "Esc"},         {32, "Spacebar"}, {33, "PageUp"},
        {34, "PageDown"}, {35, "End"},       {36, "Home"},        {37, "Left"},     {38, "Up"},
        {39, "Right"},    {40, "Down"},      {44, "PrintScreen"}, {45, "Insert"},   {46, "Delete"},
        {48, "0"},        {57, "9"},         {65, "A"},           {90, "Z"},        {96, "Num 0"},
        {105, "Num 9"},   {106, "Num *"},    {107, "Num +"},      {108, "l"},       {109, "Num -"},
        {110, "Num ."},   {111, "Num /"},    {112, "F1"},         {123, "F12"},     {124, "|"},
        {160, "\xA0"},    {186, ";"},        {187, "="},          {188, "<"},       {189, "-"},
        {190, ">"},       {191, "/"},        {192, "~"},          {219, "["},       {220, "\\"},
        {221, "]"},       {222, "\""},       {256, "LMB"},        {257, "RMB"},     {258, "MMB"},
        {259, "Scroll Up"}, {260, "Scroll Down"}, {261, ""},      {65535, ""},
    };
    // The expected name is a std::string, so the text is compared and not the pointer, and before
    // the next call replaces it.
    for (const auto& [code, name] : cases) EXPECT_EQ(GetKeyName(static_cast<KeyCode>(code)), name) << code;
}

// The binding buttons show the long names short, as keyboard legends do.
TEST_F(KeysTest, LegendsOfLongNames) {
    // Keys without a short form keep their full name, as 46 and 96 do.
    const std::pair<int, std::string> cases[] = {
        {8, "Bksp"}, {20, "Caps"},  {32, "Space"},  {33, "PgUp"},   {34, "PgDn"},   {44, "PrtSc"},
        {259, "Whl Up"}, {260, "Whl Dn"}, {65, "A"}, {96, "Num 0"}, {46, "Delete"}, {0, ""},
    };
    for (const auto& [code, legend] : cases) EXPECT_EQ(GetKeyLegend(static_cast<KeyCode>(code)), legend) << code;
}

TEST_F(KeysTest, NameBufferIsSharedAndOverwritten) {
    const char* first = GetKeyName(65);
    const char* second = GetKeyName(260);
    // Both calls return the same buffer, so a caller that needs a name after the next call must
    // copy it.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "Scroll Down");
}

}  // namespace

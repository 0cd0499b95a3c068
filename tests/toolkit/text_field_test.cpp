// Text field: focus on release, the three input modes with their latches, the
// keyboard table, the editing operations and the box it queues.
#include <memory>
#include <set>
#include <string>

#include "toolkit/widgets/text_keys.h"
#include "widget_fixture.h"

namespace {

// Key codes in the Windows virtual-key numbering. Letters need no constant: their code equals the
// capital character, so tests write 'A' directly.
constexpr int kShift = 0x10, kCapsLock = 0x14, kSpace = 0x20;
constexpr int kKeypadDecimal = 0x6E, kMinus = 0xBD, kKeypadMinus = 0x6D, kSlash = 0xBF;
constexpr int kTop(int digit) { return 0x30 + digit; }
// Digits 0 to 9 only: kPad(7) is 0x67, while kPad(10) would already be another key.
constexpr int kPad(int digit) { return 0x60 + digit; }

class TextFieldTest : public WidgetTest {
protected:
    // Exactly these keys held from now on; toggles (Caps Lock) keep their state.
    void Hold(const std::set<int>& keys) {
        // Releases come first, then presses, and a key in both sets gets no call at all. Going
        // from {'A'} to {'A', 'B'} sends one press, B, so A counts as held on and not as pressed
        // again.
        for (int key : held_)
            if (keys.count(key) == 0) hostsim::SetKey(key, false);
        for (int key : keys)
            if (held_.count(key) == 0) hostsim::SetKey(key, true);
        // Both loops compare against the previous set, so it may be replaced only after them.
        held_ = keys;
    }
    // Mode 1 takes free text, 2 decimal numbers, 3 signed numbers; the tests use 0 and 4 as modes
    // that take no input.
    std::unique_ptr<GUITextField> MakeField(const char* text, int maxLength, int mode) {
        return std::make_unique<GUITextField>(&gui_, 500.f, 500.f, 200.f, 30.f, text, maxLength, mode);
    }
    // Mirror of the keys that Hold has pressed in the simulator. Code that releases keys by
    // another route must clear it too.
    std::set<int> held_;
};

// One frame of typing. The keys are the full set held in that frame, not a change to the last one,
// so {} lets go of everything.
struct KeyStep {
    std::set<int> keys;
    const char* text;  // after this frame's Process
};

// The steps run in order on one field, so each expected text builds on the one before.
struct TypingCase {
    const char* name;
    int mode;
    const char* initial;
    int maxLength;
    std::vector<KeyStep> steps;
};

// The cases pin how the modes differ. In mode 1 a held character hides Backspace: from "ab",
// Backspace with C gives "abc", and Backspace acts once C is up. In mode 2 both act in one frame,
// Backspace first: "12" becomes "1", then "13". Backspace and the digit are latched apart, so
// letting go of the digit does not make the held Backspace delete again.
TEST_F(TextFieldTest, TypingByModeOncePerPress) {
    const TypingCase cases[] = {
        // Free text.
        {"a letter once per press", 1, "", 10, {{{'A'}, "a"}, {{'A'}, "a"}, {{}, "a"}, {{'A'}, "aa"}}},
        {"a new key while the last is held", 1, "", 10, {{{'A'}, "a"}, {{'A', 'B'}, "a"}, {{'B'}, "ab"}}},
        {"Backspace once per press", 1, "abc", 10, {{{kBackspace}, "ab"}, {{kBackspace}, "ab"}, {{}, "ab"},
                                                    {{kBackspace}, "a"}}},
        {"a character key blocks Backspace", 1, "ab", 10,
         {{{kBackspace, 'C'}, "abc"}, {{kBackspace, 'C'}, "abc"}, {{kBackspace}, "ab"}}},
        {"Shift: the at sign and ?", 1, "", 10,
         {{{kShift, kTop(2)}, "@"}, {{kShift, kSlash}, "@?"}, {{kSlash}, "@?/"}, {{kShift, kTop(0)}, "@?/)"}}},
        {"Caps Lock on, and with Shift small again", 1, "", 10,
         {{{kCapsLock}, ""}, {{}, ""}, {{'Q'}, "Q"}, {{}, "Q"}, {{kShift, 'Q'}, "Qq"}, {{kCapsLock}, "Qq"},
          {{}, "Qq"}, {{'Q'}, "Qqq"}}},
        {"space and keypad digits", 1, "", 10, {{{kSpace}, " "}, {{kPad(7)}, " 7"}}},
        {"full: nothing more", 1, "abc", 3, {{{'D'}, "abc"}, {{kBackspace}, "ab"}, {{'D'}, "abd"}}},
        // Decimal numbers.
        {"decimal: one point only", 2, "", 10,
         {{{kTop(1)}, "1"}, {{kPeriod}, "1."}, {{}, "1."}, {{kKeypadDecimal}, "1."}, {{kPad(5)}, "1.5"},
          {{kPeriod}, "1.5"}}},
        {"decimal: no minus, no letters", 2, "1", 10, {{{kMinus}, "1"}, {{kKeypadMinus}, "1"}, {{'A'}, "1"}}},
        {"decimal: the same digit needs a release", 2, "", 10,
         {{{kTop(4)}, "4"}, {{kTop(4)}, "4"}, {{}, "4"}, {{kTop(4)}, "44"}}},
        {"decimal: full takes no more digits", 2, "123", 3, {{{kTop(4)}, "123"}}},
        {"decimal: Backspace and a digit in one frame", 2, "12", 10,
         {{{kBackspace, kTop(3)}, "13"}, {{kBackspace, kTop(3)}, "13"}, {{kBackspace}, "13"}, {{}, "13"},
          {{kBackspace}, "1"}}},
        // Signed numbers.
        {"signed: minus and point anywhere, not twice without a release", 3, "", 10,
         {{{kMinus}, "-"}, {{kMinus}, "-"}, {{}, "-"}, {{kKeypadMinus}, "--"}, {{kTop(1)}, "--1"},
          {{kPeriod}, "--1."}, {{}, "--1."}, {{kPeriod}, "--1.."}, {{kMinus}, "--1..-"}}},
        {"signed: a digit held hides the minus", 3, "", 10,
         {{{kTop(1)}, "1"}, {{kTop(1), kMinus}, "1"}, {{kMinus}, "1-"}}},
        {"signed: Backspace, then minus in one frame", 3, "12", 10,
         {{{kBackspace, kMinus}, "1-"}, {{kBackspace, kMinus}, "1-"}}},
        {"signed: no letters", 3, "", 10, {{{'A'}, ""}}},
        // No input.
        {"mode 0 never edits", 0, "x", 10, {{{'A'}, "x"}, {{kTop(1)}, "x"}, {{kBackspace}, "x"}, {{}, "x"}}},
        {"mode 4 never edits", 4, "x", 10, {{{'A'}, "x"}, {{kBackspace}, "x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hostsim::ReleaseAllKeys();
        // Must go with ReleaseAllKeys. The first case ends with A held and the second starts with
        // A; with a stale set Hold would skip that press and the second case would type nothing.
        held_.clear();
        // A new field for each case, so no latch carries over from the one before.
        auto field = MakeField(c.initial, c.maxLength, c.mode);
        // Set directly, because these steps contain no mouse release that could give focus.
        field->focused = 1;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            Hold(c.steps[i].keys);
            // The button stays up and the cursor outside the box, so the focus set above lasts
            // through all steps.
            Step(100, 100, false, [&] { field->Process(); });
            EXPECT_STREQ(field->GetText(), c.steps[i].text) << "step " << i;
        }
    }
}

TEST_F(TextFieldTest, UnfocusedFieldDoesNotType) {
    auto field = MakeField("", 10, 1);
    Hold({'A'});
    Step(100, 100, false, [&] { field->Process(); });
    EXPECT_STREQ(field->GetText(), "");
    // The key is not recorded either, beyond not being typed.
    EXPECT_EQ(field->lastKey, 0);
}

// Focus changes only in the frame where the button goes from held to up, and then depends on where
// the cursor is. The box reaches from 400 up to but not including 600 in x, and from 485 up to but
// not including 515 in y.
TEST_F(TextFieldTest, FocusFollowsTheRelease) {
    // Box 200 x 30 at (500, 500), its half width taken as layout x units on any screen.
    SetScreen(1280, 1024);
    auto field = MakeField("", 10, 1);
    // Positions are layout units. On this screen the box is drawn 200 pixels wide, which is 160
    // units (420 to 580), yet a release at 400 still focuses, because the hit test uses 200 units.
    const struct {
        float mx, my;
        bool held;
        int focused;
    } steps[] = {
        {550, 500, true, 0},        // a press does not focus
        {550, 500, false, 1},       // its release inside does
        {700, 500, false, 1},       // no release: nothing changes
        {700, 500, true, 1},
        {599.99f, 514.99f, false, 1},  // released inside, at the far corner
        {100, 100, true, 1},
        {600, 500, false, 0},       // the right edge is outside
        {400, 485, true, 0},
        {400, 485, false, 1},       // the top-left corner is inside
        {400, 515, true, 1},
        {400, 515, false, 0},
    };
    // One field goes through all rows, so the button state carries over: a release row works only
    // after a row with the button held.
    for (size_t i = 0; i < std::size(steps); ++i) {
        Step(steps[i].mx, steps[i].my, steps[i].held, [&] { field->Process(); });
        EXPECT_EQ(field->focused, steps[i].focused) << "step " << i;
    }
    // Hidden or inactive: no focus change.
    Step(500, 500, true, [&] { field->Process(); });
    // Focus is 0 after the last row and the button is now down over the centre, so a field that
    // still reacted would turn to 1 on the next release.
    field->renderState = 0;
    Step(500, 500, false, [&] { field->Process(); });
    EXPECT_EQ(field->focused, 0);
}

TEST_F(TextFieldTest, InitialAndSetTextAreCutToMaxLength) {
    // Twelve characters cut to ten. The e stays although mode 2 types no letters: the mode limits
    // the keyboard, not the text passed in.
    GUITextField longer(&gui_, 0, 0, 10, 10, "1.23456e-05x", 10, 2);
    EXPECT_STREQ(longer.GetText(), "1.23456e-0");
    // SetText hands back the field's own buffer, not the argument.
    EXPECT_EQ(longer.SetText("abcdefghijklmnop"), longer.buffer);
    EXPECT_STREQ(longer.GetText(), "abcdefghij");
    // Null text counts as empty.
    GUITextField none(&gui_, 0, 0, 10, 10, nullptr, 5, 1);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_STREQ(none.GetText(), "");
    none.AddSymbol('x');
    EXPECT_FALSE(none.IsEmpty());
    none.RemoveSymbol();
    // The second removal meets an empty text and must leave it empty.
    none.RemoveSymbol();
    EXPECT_TRUE(none.IsEmpty());
    // A negative limit becomes 0, so the initial text is dropped and AddSymbol finds no room.
    GUITextField zero(&gui_, 0, 0, 10, 10, "abc", -3, 1);
    EXPECT_EQ(zero.maxLength, 0);
    zero.AddSymbol('x');
    EXPECT_STREQ(zero.GetText(), "");
}

TEST_F(TextFieldTest, ConstructorsAndGetTextCopy) {
    RwV2D position{1, 2}, size{3, 4};
    char initial[] = "12";
    GUITextField field(&gui_, &position, &size, initial, 6, 3);
    // Changing the caller's array afterwards shows that the field keeps its own copy.
    initial[0] = '9';
    EXPECT_EQ(field.x, 1);
    EXPECT_EQ(field.y, 2);
    EXPECT_EQ(field.width, 3);
    EXPECT_EQ(field.height, 4);
    EXPECT_EQ(field.maxLength, 6);
    EXPECT_EQ(field.inputMode, 3);
    EXPECT_EQ(field.focused, 0);
    EXPECT_EQ(field.renderState, 1);
    EXPECT_EQ(field.processState, 1);
    EXPECT_EQ(field.prev, nullptr);
    EXPECT_EQ(field.parent, nullptr);
    // Filled with z so that a missing terminator shows: the result would read "12zzzzz".
    char out[8] = "zzzzzzz";
    EXPECT_EQ(field.GetText(out), out);
    EXPECT_STREQ(out, "12");
}

TEST_F(TextFieldTest, GetFloatReadsLikeScanf) {
    // Mode 3 lets texts such as "--1" and "1..2" be typed, so they need a defined value: the
    // longest number at the start, or 0 if there is none.
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"12.5", 12.5f}, {"", 0}, {".", 0}, {"-", 0}, {"--1", 0}, {"1-2", 1}, {"-.5", -0.5f},
        {"1..2", 1},     {"007", 7}, {".25", 0.25f}, {"3.", 3},
    };
    for (const auto& c : cases) {
        GUITextField field(&gui_, 0, 0, 10, 10, c.text, 10, 3);
        // Exact comparison works because these values, such as 12.5 and 0.25, have exact binary
        // forms.
        EXPECT_EQ(field.GetFloat(), c.value) << '"' << c.text << '"';
    }
}

TEST_F(TextFieldTest, PressedTextKeyTable) {
    // The expected value is an int because unlisted keys give codes up to 0xE5, which a signed
    // char would turn negative.
    const struct {
        std::set<int> keys;
        int expected;
    } cases[] = {
        {{}, 0},
        {{kSpace, 'A', kTop(1)}, ' '},
        {{kPad(5), kTop(1)}, '5'},  // keypad before top row
        {{kTop(1), 'A'}, '1'},      // digits before letters
        {{'A', kSlash}, 'a'},       // letters before punctuation
        {{'Z'}, 'z'},
        {{kShift, 'Z'}, 'Z'},
        {{kShift, kPad(3)}, '3'},   // Shift leaves the keypad alone
        {{kShift, kTop(0)}, ')'}, {{kShift, kTop(1)}, '!'}, {{kShift, kTop(2)}, '@'}, {{kShift, kTop(3)}, '#'},
        {{kShift, kTop(4)}, '$'}, {{kShift, kTop(5)}, '%'}, {{kShift, kTop(6)}, '^'}, {{kShift, kTop(7)}, '&'},
        {{kShift, kTop(8)}, '*'}, {{kShift, kTop(9)}, '('}, {{kTop(9)}, '9'},
        {{0xBA}, ';'},  {{kShift, 0xBA}, ':'}, {{0xBB}, '='},  {{kShift, 0xBB}, '+'},
        {{0xBC}, ','},  {{kShift, 0xBC}, '<'}, {{0xBD}, '-'},  {{kShift, 0xBD}, '_'},
        {{0xBE}, '.'},  {{kShift, 0xBE}, '>'}, {{0xBF}, '/'},  {{kShift, 0xBF}, '?'},
        {{0xC0}, '`'},  {{kShift, 0xC0}, '~'}, {{0xDB}, '['},  {{kShift, 0xDB}, '{'},
        {{0xDC}, '\\'}, {{kShift, 0xDC}, '|'}, {{0xDD}, ']'},  {{kShift, 0xDD}, '}'},
        {{0xDE}, '\''}, {{kShift, 0xDE}, '"'},
        {{0xB4}, 0xB4}, {{0xE5}, 0xE5}, {{0xC1}, 0xC1},  // unlisted keys of the range give their code
        {{0xB3}, 0},    {{0xE6}, 0},    {{kBackspace}, 0}, {{kMinus, 0xBA}, ';'},  // ascending order
    };
    for (const auto& c : cases) {
        Hold(c.keys);
        // The set is sorted, so the message names the lowest code; for all Shift rows that is
        // Shift itself, 16.
        EXPECT_EQ(GetPressedTextKey(), c.expected) << "first key " << (c.keys.empty() ? 0 : *c.keys.begin());
    }
    // Caps Lock toggled on: capitals, and small letters again with Shift.
    Hold({kCapsLock});
    // This lets go of the Caps Lock key, but its toggle stays on for the checks below.
    Hold({'M'});
    EXPECT_EQ(GetPressedTextKey(), 'M');
    Hold({'M', kShift});
    EXPECT_EQ(GetPressedTextKey(), 'm');
    Hold({kShift, kTop(2)});
    EXPECT_EQ(GetPressedTextKey(), '@');  // Caps Lock leaves the digits alone
}

TEST_F(TextFieldTest, BoxIsWhiteFromTheAtlasWithBlackCentredText) {
    SetScreen(1280, 1024);
    auto field = MakeField("42", 10, 2);
    const auto& drawn = Step(100, 100, false, [&] { field->Render(); });
    // One quad for the box, then one for each of the two characters; the box comes first so that
    // the text lies on top.
    ASSERT_EQ(drawn.size(), 3u);
    // X 625, Y 500; 200 x 30 pixels whatever the screen's shape.
    const QuadBox box = BoxOf(drawn[0]);
    // The centre is 500 * 1280 / 1024 = 625 pixels, with 100 pixels to either side.
    EXPECT_FLOAT_EQ(box.left, 525);
    EXPECT_FLOAT_EQ(box.right, 725);
    EXPECT_FLOAT_EQ(box.top, 485);
    EXPECT_FLOAT_EQ(box.bottom, 515);
    EXPECT_EQ(drawn[0].texture.As<HostTexture>(), Atlas());
    // Vertices run top-left, top-right, bottom-right, bottom-left, so 0 and 2 fix the cell and 1
    // and 3 check the order. In 1024ths the cell goes from (26, 532) to (482, 578).
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].u, 0.025390625f);
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].v, 0.51953125f);
    EXPECT_FLOAT_EQ(drawn[0].vertices[2].u, 0.470703125f);
    EXPECT_FLOAT_EQ(drawn[0].vertices[2].v, 0.564453125f);
    EXPECT_FLOAT_EQ(drawn[0].vertices[1].u, 0.470703125f);
    EXPECT_FLOAT_EQ(drawn[0].vertices[3].v, 0.564453125f);
    EXPECT_EQ(Colour(drawn[0].vertices[0]), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(GlyphText(drawn, 1, 2), "42");
    EXPECT_EQ(Colour(drawn[1].vertices[0]), (std::vector<int>{0, 0, 0, 255}));
    // Two glyphs 30 high, 24 pixels wide by 16/32 each: 24 wide, centred on 625.
    EXPECT_FLOAT_EQ(drawn[1].vertices[0].x, 613);
    EXPECT_FLOAT_EQ(drawn[1].vertices[0].y, 485);

    auto empty = MakeField(nullptr, 10, 2);
    // Without text the box is still drawn; once hidden, not even that.
    EXPECT_EQ(Step(100, 100, false, [&] { empty->Render(); }).size(), 1u);
    empty->renderState = 0;
    EXPECT_EQ(Step(100, 100, false, [&] { empty->Render(); }).size(), 0u);
}

}  // namespace

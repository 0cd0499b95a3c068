// Text field: a white one-line box that types while focused, one character
// per key press, as free text, a decimal number or a signed number.
#include <cstdlib>
#include <cstring>

#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "common/number_text.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/quad.h"
#include "toolkit/widgets/text_keys.h"

namespace {

constexpr int kFreeText = 1;
constexpr int kDecimal = 2;
constexpr int kSigned = 3;

constexpr int kBackspaceKey = 8;
constexpr int kMinusKey = 0xBD;
constexpr int kKeypadMinusKey = 0x6D;
constexpr unsigned char kMinus = '-';
constexpr unsigned char kDecimalPoint = '.';

// The box in the atlas, in texels of a 1024 x 1024 atlas.
constexpr float kAtlasTexels = 1024;
constexpr float kBoxLeftU = 26 / kAtlasTexels;
constexpr float kBoxRightU = 482 / kAtlasTexels;
constexpr float kBoxTopV = 532 / kAtlasTexels;
constexpr float kBoxBottomV = 578 / kAtlasTexels;

constexpr QuadColour kTextColour{0, 0, 0, 255};
constexpr int kCentred = 1;

bool IsShownAndActive(const GUIElement& e) { return e.renderState != 0 && e.processState != 0; }

// A capacity below zero would leave no room even for the terminator.
int CapacityOf(int maxLength) { return maxLength < 0 ? 0 : maxLength; }

// A buffer of capacity + 1 bytes holding text cut to capacity characters.
char* NewBuffer(int capacity, const char* text) {
    auto* buffer = static_cast<char*>(std::calloc(static_cast<size_t>(capacity) + 1, 1));
    if (buffer != nullptr && text != nullptr) std::strncat(buffer, text, static_cast<size_t>(capacity));
    return buffer;
}

// The left button was released this frame.
bool IsMouseJustReleased() { return MouseState->lmb == 0 && PrevMouseState->lmb != 0; }

}  // namespace

GUITextField::GUITextField(GUIStruct* context, RwV2D* position, RwV2D* size, const char* initial, int capacity,
                           int mode)
    : GUITextField(context, position->x, position->y, size->x, size->y, initial, capacity, mode) {
    const FpuModeScope ownMode;
}

GUITextField::GUITextField(GUIStruct* context, float atX, float atY, float boxWidth, float boxHeight,
                           const char* initial, int capacity, int mode)
    : width(boxWidth),
      height(boxHeight),
      buffer(NewBuffer(CapacityOf(capacity), initial)),
      maxLength(CapacityOf(capacity)),
      backspaceLatch(0),
      lastKey(0),
      inputMode(mode),
      focused(0) {
    const FpuModeScope ownMode;
    gui = context;
    x = atX;
    y = atY;
    renderState = 1;
    processState = 1;
}

GUITextField::~GUITextField() { std::free(buffer); }

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

void GUITextField::AddSymbol(char symbol) {
    const size_t length = std::strlen(buffer);
    if (length >= static_cast<size_t>(maxLength)) return;
    buffer[length] = symbol;
    buffer[length + 1] = '\0';
}

void GUITextField::RemoveSymbol() {
    const size_t length = std::strlen(buffer);
    if (length > 0) buffer[length - 1] = '\0';
}

char* GUITextField::GetText() { return buffer; }

char* GUITextField::GetText(char* out) {
    std::strcpy(out, buffer);
    return out;
}

char* GUITextField::SetText(const char* text) {
    // Cut rather than written past the buffer's end.
    buffer[0] = '\0';
    if (text != nullptr) std::strncat(buffer, text, static_cast<size_t>(maxLength));
    return buffer;
}

float GUITextField::GetFloat() {
    const FpuModeScope ownMode;
    // Read as the settings file's numbers are, whatever locale the game process has.
    return ReadDecimalFloat(buffer);
}

bool GUITextField::IsEmpty() { return buffer[0] == '\0'; }

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

namespace {

// One Backspace deletion per press: the latch holds from the press until the key is up.
void ApplyBackspace(GUITextField& field) {
    if (!IsKeyDown(kBackspaceKey)) {
        field.backspaceLatch = 0;
        return;
    }
    if (field.backspaceLatch != 0) return;
    field.RemoveSymbol();
    field.backspaceLatch = 1;
}

// Appends a key's character once per press: not again while it stays the last key seen.
void ApplyCharacter(GUITextField& field, unsigned char ch) {
    if (ch == field.lastKey) return;
    field.AddSymbol(static_cast<char>(ch));
    field.lastKey = ch;
}

// Digits and at most one ".", Backspace in the same frame as a digit.
void ProcessDecimalInput(GUITextField& field) {
    ApplyBackspace(field);
    const unsigned char ch = GetPressedNumKey();
    if (ch != 0 && ch != field.lastKey) {
        const bool secondPoint = ch == kDecimalPoint && std::strchr(field.buffer, kDecimalPoint) != nullptr;
        if (!secondPoint) field.AddSymbol(static_cast<char>(ch));
    }
    field.lastKey = ch;
}

}  // namespace

void GUITextField::ProcessTextInput() {
    const unsigned char ch = GetPressedTextKey();
    // A held character key keeps Backspace from acting in the same frame.
    if (ch != 0) {
        ApplyCharacter(*this, ch);
        return;
    }
    lastKey = 0;
    ApplyBackspace(*this);
}

void GUITextField::ProcessIntInput() {
    const unsigned char ch = GetPressedNumKey();
    if (ch != 0) {
        ApplyCharacter(*this, ch);
        return;
    }
    ApplyBackspace(*this);
    if (IsKeyDown(kMinusKey) || IsKeyDown(kKeypadMinusKey)) {
        ApplyCharacter(*this, kMinus);
    } else {
        lastKey = 0;
    }
}

void GUITextField::Process() {
    const FpuModeScope ownMode;
    if (!IsShownAndActive(*this)) return;

    // A release inside the box gives the focus, one outside takes it away. The
    // half width is taken as layout x units, without HeightToWidth.
    if (IsMouseJustReleased()) {
        const float mx = gui->mouse->x;
        const float my = gui->mouse->y;
        const bool inside = AreCoordsInRect(mx, my, x - width / 2, y - height / 2, x + width / 2, y + height / 2);
        focused = inside ? 1 : 0;
    }
    if (focused == 0) return;

    switch (inputMode) {
        case kFreeText: ProcessTextInput(); break;
        case kDecimal: ProcessDecimalInput(*this); break;
        case kSigned: ProcessIntInput(); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void GUITextField::Render() {
    const FpuModeScope ownMode;
    if (renderState == 0) return;
    const float X = PixelX(x);
    const float Y = PixelY(y);
    const float W = PixelY(width);
    const float H = PixelY(height);
    QueueRect(gui->texture, kWhite, X - W / 2, Y - H / 2, X + W / 2, Y + H / 2, kBoxLeftU, kBoxTopV, kBoxRightU,
              kBoxBottomV);
    // No caret and no mark of the focus.
    QueueString(buffer, gui->font, x, y, height, kTextColour.r, kTextColour.g, kTextColour.b, kTextColour.a,
               kCentred);
}

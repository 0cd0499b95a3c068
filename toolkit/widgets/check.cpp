// Check box: a square that flips between checked and unchecked on each fresh
// press on it, with an optional text beside or above it.
#include <cstdlib>

#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "common/host_table.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/own_text.h"

namespace {

// The text's gap from the box, and how far above centre a text on the right sits; height units.
constexpr float kTextGap = 5;
constexpr float kRightTextRaise = 25;

constexpr int kTextLeft = 0;
constexpr int kTextAbove = 1;
constexpr int kTextRight = 2;
constexpr int kAlignLeft = 0;
constexpr int kAlignCentre = 1;
constexpr int kAlignRight = 2;

bool IsShownAndActive(const GUIElement& e) { return e.renderState != 0 && e.processState != 0; }

// The cursor is on the box. The half size is taken as layout x units, without HeightToWidth.
bool IsOnBox(const GUICheck& c, float mx, float my) {
    const float half = c.size / 2;
    return AreCoordsInRect(mx, my, c.x - half, c.y - half, c.x + half, c.y + half);
}

}  // namespace

GUICheck::GUICheck(GUIStruct* context, RwV2D* position, float boxSize, bool isChecked, const char* label,
                   float labelSize, int placement)
    : text(CopyText(label)),
      textPlacement(label != nullptr ? placement : 0),
      size(boxSize),
      textSize(label != nullptr ? labelSize : 0),
      checked(isChecked ? 1 : 0),
      changed(0) {
    const FpuModeScope ownMode;
    gui = context;
    x = position->x;
    y = position->y;
    renderState = 1;
    processState = 1;
}

GUICheck::~GUICheck() { std::free(text); }

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

void GUICheck::Process() {
    const FpuModeScope ownMode;
    if (!IsShownAndActive(*this)) return;
    changed = 0;
    // Only the box reacts, and only to a fresh press: holding flips it once.
    if (IsMouseJustPressed() && IsOnBox(*this, gui->mouse->x, gui->mouse->y)) {
        changed = 1;
        checked = checked == 0 ? 1 : 0;
    }
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void GUICheck::Render() {
    const FpuModeScope ownMode;
    if (renderState == 0) return;
    HostTexture* box = Host().HostTextureFind(gui->txd, checked != 0 ? "check_true" : "check_false");
    const float X = PixelX(x);
    const float Y = PixelY(y);
    const float S = PixelY(size);
    QueueTexturedRect(box, X - S / 2, Y - S / 2, X + S / 2, Y + S / 2, 0, 0, 1, 1);

    // The offsets from the box go onto x without HeightToWidth.
    switch (textPlacement) {
        case kTextLeft:
            QueueString(text, gui->font, x - size / 2 - kTextGap, y, textSize, 255, 255, 255, 255, kAlignRight);
            break;
        case kTextAbove:
            QueueString(text, gui->font, x, y - size / 2 - textSize / 2, textSize, 255, 255, 255, 255, kAlignCentre);
            break;
        case kTextRight:
            QueueString(text, gui->font, x + size / 2 + kTextGap, y - kRightTextRaise, textSize, 255, 255, 255, 255,
                       kAlignLeft);
            break;
        default: break;
    }
}

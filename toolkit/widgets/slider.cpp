// Slider: a knob dragged along a track edits a float between min and max;
// clicking the value below opens a decimal entry field in its place.
#include <cstring>

#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "common/number_text.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/quad.h"
#include "toolkit/core/screen.h"
#include "toolkit/core/value_text.h"
#include "toolkit/widgets/button_shape.h"

namespace {

// Geometry, height units.
constexpr float kHalfTrack = 115;
constexpr float kTrackLength = 230;
constexpr float kTrackThickness = 10;
constexpr float kKnobSize = 20;          // the knob's height and middle width
constexpr float kValueBelow = 25;        // the value text's centre below y
constexpr float kCaptionAbove = 20;      // the caption's centre above y
// Half the knob's width with one cap (10 + 20 * 0.39622), taken as layout x
// units without HeightToWidth; and half its height.
constexpr float kKnobHitHalfWidth = 17.9244f;
constexpr float kKnobHitHalfHeight = 10;
// The value box, layout x units either side of x.
constexpr float kValueBoxHalfWidth = 20;

// The value entry: a decimal field this wide (height units) and long (characters).
constexpr float kEntryWidth = 200;
constexpr size_t kEntryMaxLength = 10;
constexpr int kOpeningDigits = 6;     // as "%g" writes
constexpr int kOpeningTextSize = 32;  // "%g" of any float, with room to spare
constexpr int kDecimalInput = 2;
constexpr int kEnterKey = 13;

// The track in the atlas, fractions of the texture.
constexpr float kTrackRightU = 0.538f;
constexpr float kTrackTopV = 0.6f;
constexpr float kTrackBottomV = 0.61f;

constexpr RwRGBA kHovered{255, 255, 255, 255};
constexpr RwRGBA kIdle{255, 255, 255, 100};
constexpr int kCentred = 1;

bool IsShownAndActive(const GUIElement& e) { return e.renderState != 0 && e.processState != 0; }

// min below max; a slider without a range keeps its value at min and never
// divides by its width.
bool HasRange(const GUISlider& s) { return s.min < s.max; }

// Where v lies between min and max: 0 at min, 1 at max.
float FractionOf(const GUISlider& s, float v) { return HasRange(s) ? (v - s.min) / (s.max - s.min) : 0; }

// The knob's travel either side of x, and its whole length, in layout x units.
float HalfTravel(const Screen& screen) { return WidthUnits(screen, kHalfTrack); }
float FullTravel(const Screen& screen) { return WidthUnits(screen, kTrackLength); }

// Value, fraction and knob at v, and the bound variable with them. A slider
// without a range holds min.
void PlaceAt(GUISlider& s, float v) {
    if (!HasRange(s)) v = s.min;
    s.value = v;
    if (s.boundValue != nullptr) *s.boundValue = v;
    s.fraction = FractionOf(s, v);
    const Screen screen = ScreenOf(Host());
    s.placedTravel = HalfTravel(screen);
    s.knobOffset = FullTravel(screen) * s.fraction - s.placedTravel;
}

// The knob's offset is in layout x units, whose length in pixels changes with
// the screen's shape: on a screen of another shape the same offset stands for
// another value. So the knob is placed again from what it edits (the bound
// variable, else its value) before anything reads it, and a resolution change
// never changes a setting.
void KeepKnobOnScreen(GUISlider& s) {
    if (HalfTravel(ScreenOf(Host())) == s.placedTravel) return;
    PlaceAt(s, s.boundValue != nullptr ? *s.boundValue : s.value);
}

bool IsKnobHovered(const GUISlider& s, float mx, float my) {
    const float kx = s.x + s.knobOffset;
    return kx - kKnobHitHalfWidth <= mx && mx < kx + kKnobHitHalfWidth && s.y - kKnobHitHalfHeight <= my &&
           my < s.y + kKnobHitHalfHeight;
}

bool IsInValueBox(const GUISlider& s, float mx, float my) {
    const float valueY = s.y + kValueBelow;
    return AreCoordsInRect(mx, my, s.x - kValueBoxHalfWidth, valueY - s.textSize / 2, s.x + kValueBoxHalfWidth,
                           valueY + s.textSize / 2);
}

// The knob follows the cursor while dragged, kept on the track, and the value
// and the bound variable follow the knob.
void DragKnob(GUISlider& s, float mx, float my) {
    const bool held = MouseState->lmb != 0;
    if (s.dragging == 1) {
        if (held) {
            s.knobOffset = mx - s.x;
        } else {
            s.dragging = 0;
        }
    } else if (held && IsKnobHovered(s, mx, my)) {
        // As with the button, a press edge is not required.
        s.dragging = 1;
        s.knobOffset = mx - s.x;
    }
    if (s.dragging == 1) s.color.g = s.color.b = 0;

    const Screen screen = ScreenOf(Host());
    const float half = HalfTravel(screen);
    if (s.knobOffset < -half) s.knobOffset = -half;
    if (s.knobOffset > half) s.knobOffset = half;
    if (!HasRange(s)) s.knobOffset = -half;

    s.fraction = (half + s.knobOffset) / FullTravel(screen);
    s.value = s.fraction * (s.max - s.min) + s.min;
    if (s.boundValue != nullptr) *s.boundValue = s.value;
}

// The text the value entry opens with: the value as "%g" writes it, with
// fewer digits when six do not fit the field. Never cut: "3.00163e-0", the
// first ten characters of 3.00163e-05, would read as 3.
const char* OpeningText(float value) {
    static char text[kOpeningTextSize];
    for (int digits = kOpeningDigits; digits > 1; --digits)
        if (std::strlen(WriteFloatGDigits(value, digits, text, sizeof text)) <= kEntryMaxLength) return text;
    return WriteFloatGDigits(value, 1, text, sizeof text);
}

// Opens the value entry in place of the value text, focused, holding the value.
void OpenValueField(GUISlider& s) {
    s.valueField = new GUITextField(s.gui, s.x, s.y + kValueBelow, kEntryWidth, s.textSize, OpeningText(s.value),
                                    static_cast<int>(kEntryMaxLength), kDecimalInput);
    s.valueField->focused = 1;
}

// Takes the typed number, kept in range, and closes the entry. An empty field,
// or one that holds what it opened with, leaves the value exactly as it was:
// the opening text has fewer digits than the value.
void CloseValueField(GUISlider& s) {
    const char* typed = s.valueField->GetText();
    if (typed[0] != '\0' && std::strcmp(typed, OpeningText(s.value)) != 0) {
        float v = s.valueField->GetFloat();
        if (v < s.min) {
            v = s.min;
        } else if (v > s.max) {
            v = s.max;
        }
        s.SetValue(v);
    }
    delete s.valueField;
    s.valueField = nullptr;
}

}  // namespace

GUISlider::GUISlider(GUIStruct* context, const char* captionText, float size, float atX, float atY, float low,
                     float high, float* bound)
    : dragging(0),
      caption(captionText),
      textSize(size),
      knobOffset(0),
      fraction(0),
      min(low),
      max(high),
      value(low),
      color(kHovered),
      valueField(nullptr),
      boundValue(bound),
      placedTravel(0) {
    const FpuModeScope ownMode;
    gui = context;
    x = atX;
    y = atY;
    renderState = 1;
    processState = 1;
    PlaceAt(*this, boundValue != nullptr ? *boundValue : min);
}

GUISlider::~GUISlider() { delete valueField; }

void GUISlider::SetValue(float v) {
    const FpuModeScope ownMode;
    PlaceAt(*this, v);
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

void GUISlider::Process() {
    const FpuModeScope ownMode;
    if (!IsShownAndActive(*this)) return;
    KeepKnobOnScreen(*this);
    const float mx = gui->mouse->x;
    const float my = gui->mouse->y;
    color = IsKnobHovered(*this, mx, my) ? kHovered : kIdle;
    DragKnob(*this, mx, my);

    const bool pressed = IsMouseJustPressed();
    const bool inValueBox = IsInValueBox(*this, mx, my);
    if (pressed && inValueBox && valueField == nullptr) OpenValueField(*this);
    if (valueField != nullptr && (IsKeyDown(kEnterKey) || (pressed && !inValueBox))) CloseValueField(*this);
    if (valueField != nullptr) valueField->Process();
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void GUISlider::Render() {
    const FpuModeScope ownMode;
    if (renderState == 0) return;
    KeepKnobOnScreen(*this);
    const HostTable& host = Host();
    const Screen screen = ScreenOf(host);
    DrawQueueRoot& queue = *host.DrawQueue;
    const float X = PixelsX(screen, x);
    const float Y = PixelsY(screen, y);

    const float t = PixelsY(screen, kTrackLength);
    const float d = PixelsY(screen, kTrackThickness);
    QueueRectInto(queue, gui->texture, kWhite,
                  {X - t / 2, Y - d / 2, X + t / 2, Y + d / 2, 0, kTrackTopV, kTrackRightU, kTrackBottomV});

    const float knob = PixelsY(screen, kKnobSize);
    DrawButtonShape(queue, gui->texture, X + PixelsX(screen, knobOffset), Y, knob, knob,
                    QuadColour{color.r, color.g, color.b, color.a});

    if (valueField == nullptr) {
        QueueString(ValueText(value), gui->font, x, y + kValueBelow, textSize, 255, 255, 255, 255, kCentred);
    } else {
        valueField->Render();
    }
    QueueString(caption, gui->font, x, y - kCaptionAbove, textSize, 255, 255, 255, 255, kCentred);
}

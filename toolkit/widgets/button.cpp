// Button: a bar with rounded ends that lights up under the cursor, turns red
// while held and reports a click by flag and callback.
#include <cstdlib>

#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "common/host_table.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/own_text.h"
#include "toolkit/core/quad.h"
#include "toolkit/core/screen.h"
#include "toolkit/widgets/button_shape.h"

namespace {

constexpr RwRGBA kHovered{255, 255, 255, 255};
constexpr RwRGBA kIdle{255, 255, 255, 100};
constexpr RwRGBA kHeld{255, 0, 0, 255};

// The caption's lower edge sits this far above the bar, height units.
constexpr float kCaptionGap = 5;
constexpr int kCentred = 1;

// The three pieces in the atlas, in texels of a 1024 x 1024 atlas.
constexpr float kAtlasTexels = 1024;
constexpr float kLeftCapU = 0 / kAtlasTexels;
constexpr float kMiddleU = 42 / kAtlasTexels;
constexpr float kRightCapU = 226 / kAtlasTexels;
constexpr float kEndU = 268 / kAtlasTexels;
constexpr float kTopV = 0 / kAtlasTexels;
constexpr float kBottomV = 106 / kAtlasTexels;

bool IsShownAndActive(const GUIElement& e) { return e.renderState != 0 && e.processState != 0; }

// The cursor is over the bar. The horizontal bounds take width and caps as
// they are, without HeightToWidth: on a screen wider than high the clickable
// band is wider than the drawn bar, and the buttons' callers are laid out so.
bool IsHovered(const GUIButton& b, float mx, float my) {
    const float cap = b.height * kCapPerHeight;
    const float left = b.x - b.width / 2 - cap;
    const float right = b.x + b.width / 2 + cap;
    const float top = b.y - b.height / 2;
    const float bottom = b.y + b.height / 2;
    return left <= mx && mx < right && top <= my && my < bottom;
}

// The three pieces' rectangles in the atlas.
constexpr QuadLanes kLeftCapPiece = TextureLanes(kLeftCapU, kTopV, kMiddleU, kBottomV);
constexpr QuadLanes kMiddlePiece = TextureLanes(kMiddleU, kTopV, kRightCapU, kBottomV);
constexpr QuadLanes kRightCapPiece = TextureLanes(kRightCapU, kTopV, kEndU, kBottomV);

// One piece of the bar: the bar's row from left to right, the atlas's piece on it.
inline void DrawPiece(CommandRun& run, HostAddr atlas, const RowLanes& bar, float left, float right,
                      QuadLanes piece) {
    DrawVertex* out = AddCommandInRun(run, kQuadStates, atlas);
    if (out != nullptr) WriteRowRect(out, bar, left, right, piece);
}

}  // namespace

void DrawButtonShape(DrawQueueRoot& queue, HostTexture* atlas, float X, float Y, float w, float h,
                     QuadColour colour) {
    // Every piece spans Y - h/2 to Y + h/2 in the one colour.
    const RowLanes bar = RowLanesOf(Y - h / 2, Y + h / 2, VertexColour(colour));
    const HostAddr texture = HostAddr::Of(atlas);
    const float cap = h * kCapPerHeight;
    CommandRun run = StartRun(queue);
    DrawPiece(run, texture, bar, X - w / 2 - cap, X - w / 2, kLeftCapPiece);
    DrawPiece(run, texture, bar, X - w / 2, X + w / 2, kMiddlePiece);
    DrawPiece(run, texture, bar, X + w / 2, X + w / 2 + cap, kRightCapPiece);
    EndRun(run);
}

GUIButton::GUIButton(GUIStruct* context, float atX, float atY, float barHeight, float barWidth, const char* label,
                     float labelSize, const char* captionText, float captionTextSize, void* data, Callback onClick)
    : captionSize(captionTextSize),
      textSize(labelSize),
      height(barHeight),
      width(barWidth),
      color(kHovered),
      userData(data),
      callback(onClick),
      pressed(0),
      clicked(0),
      caption(captionText),
      text(CopyText(label)),
      textTint(kHovered) {
    const FpuModeScope ownMode;
    gui = context;
    x = atX;
    y = atY;
    renderState = 1;
    processState = 1;
}

GUIButton::~GUIButton() { std::free(text); }

void GUIButton::SetText(const char* label) {
    std::free(text);
    text = CopyText(label);
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

void GUIButton::Process() {
    const FpuModeScope ownMode;
    if (!IsShownAndActive(*this)) return;
    clicked = 0;
    const bool hovered = IsHovered(*this, gui->mouse->x, gui->mouse->y);
    color = hovered ? kHovered : kIdle;

    // A press needs no press edge: moving onto the button with the left
    // button already held presses it.
    if (MouseState->lmb != 0) {
        if (hovered) {
            pressed = 1;
            color = kHeld;
        }
    } else if (pressed == 1) {
        pressed = 0;
        if (hovered) clicked = 1;
    }

    if (clicked == 1 && callback != nullptr) callback(this, userData);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void GUIButton::Render() {
    const FpuModeScope ownMode;
    if (renderState == 0) return;
    const HostTable& host = Host();
    const Screen screen = ScreenOf(host);
    // The width scales with the screen height too, so the bar keeps its proportions.
    const float X = PixelsX(screen, x);
    const float Y = PixelsY(screen, y);
    const float h = PixelsY(screen, height);
    const float w = PixelsY(screen, width);
    const QuadColour colour{color.r, color.g, color.b, color.a};
    DrawButtonShape(*host.DrawQueue, gui->texture, X, Y, w, h, colour);

    const float captionY = y - height / 2 - captionSize / 2 - kCaptionGap;
    QueueString(caption, gui->font, x, captionY, captionSize, 255, 255, 255, 255, kCentred);
    const auto tint = [](uint8_t c, uint8_t t) { return static_cast<uint8_t>(c * t / 255); };
    QueueString(text, gui->font, x, y, textSize, tint(color.r, textTint.r), tint(color.g, textTint.g),
               tint(color.b, textTint.b), tint(color.a, textTint.a), kCentred);
}

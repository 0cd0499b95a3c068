// Windows: a framed client area under a title bar that drags it, driving a
// chain of elements.
#include <cstdlib>
#include <cstring>

#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "common/host_table.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/quad.h"

namespace {

// Frame geometry, height units.
constexpr float kTitleBarHeight = 50;
constexpr float kFrameWidth = 8;
// The drag region's sides reach this far out in plain layout x units.
constexpr float kDragMargin = 8;
// The title: 25 height units high, centred in the bar.
constexpr float kTitleSize = 25;
constexpr float kTitleCentre = 25;  // above the client area's top

constexpr QuadColour kClientColour{0, 0, 0, 255};

// Copies a text onto the heap; null stays null.
char* CopyText(const unsigned char* text) {
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(reinterpret_cast<const char*>(text));
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) std::memcpy(copy, text, length + 1);
    return copy;
}

bool IsShownAndActive(const GUIElement& e) { return e.renderState != 0 && e.processState != 0; }

// Calls Process or Render of one element with its position made absolute for
// the call, and puts its relative position back afterwards.
template <class Call>
void CallWithAbsolutePosition(const GUIWindow& window, GUIElement& element, Call call) {
    const float relativeX = element.x;
    const float relativeY = element.y;
    element.x = window.x + WidthOf(relativeX);
    element.y = window.y + relativeY;
    call(element);
    element.x = relativeX;
    element.y = relativeY;
}

// ---------------------------------------------------------------------------
// Frame pieces
// ---------------------------------------------------------------------------

struct Rect {
    float left, top, right, bottom;
};

// A white frame piece, v 0 at its top and 1 at its bottom.
void DrawPiece(HostTexture* texture, Rect r, float uLeft, float uRight) {
    QueueTexturedRect(texture, r.left, r.top, r.right, r.bottom, uLeft, 0, uRight, 1);
}

// The right side bar is the left one mirrored: it starts at its top-right
// corner, with u 0 on the outer edge.
void DrawMirroredPiece(HostTexture* texture, Rect r, float uOuter, float uInner) {
    QueueQuad(texture, kWhite,
              {{r.right, r.top, uOuter, 0}, {r.left, r.top, uInner, 0}, {r.left, r.bottom, uInner, 1},
               {r.right, r.bottom, uOuter, 1}});
}

}  // namespace

GUIWindow::GUIWindow(GUIStruct* context, RwV2D* position, RwV2D* size, const unsigned char* titleText, int align)
    : dragging(0),
      dragOffsetX(0),
      dragOffsetY(0),
      width(size->x),
      height(size->y),
      title(CopyText(titleText)),
      titleAlign(align),
      firstElement(nullptr) {
    const FpuModeScope ownMode;
    gui = context;
    x = position->x;
    y = position->y;
    renderState = 1;
    processState = 1;
}

GUIWindow::~GUIWindow() {
    std::free(title);
    // The elements' storage is their creator's; only what they own is released.
    GUIElement* element = firstElement;
    while (element != nullptr) {
        GUIElement* following = element->next;
        element->~GUIElement();
        element = following;
    }
}

void GUIWindow::AddElement(GUIElement* element) {
    if (firstElement == nullptr) {
        firstElement = element;
    } else {
        GUIElement* last = firstElement->GetLastElement();
        last->next = element;
        element->prev = last;
    }
    element->parent = this;
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

void GUIWindow::Process() {
    const FpuModeScope ownMode;
    if (!IsShownAndActive(*this)) return;
    const float cx = gui->mouse->x;
    const float cy = gui->mouse->y;
    const bool held = MouseState->lmb != 0;

    if (dragging != 0) {
        if (held) {
            x = cx - dragOffsetX;
            y = cy - dragOffsetY;
        } else {
            dragging = 0;
        }
    } else if (IsMouseJustPressed()) {
        // The title bar and the frame beside it; the margin is not converted
        // with HeightToWidth, although the frame is drawn so.
        const float left = x - kDragMargin;
        const float top = y - kTitleBarHeight;
        const float right = x + WidthOf(width) + kDragMargin;
        const float bottom = y;
        if (AreCoordsInRect(cx, cy, left, top, right, bottom)) {
            dragOffsetX = cx - x;
            dragOffsetY = cy - y;
            dragging = 1;
        }
    }

    for (GUIElement* e = firstElement; e != nullptr; e = e->next)
        CallWithAbsolutePosition(*this, *e, [](GUIElement& el) { el.Process(); });
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void GUIWindow::Render() {
    const FpuModeScope ownMode;
    if (renderState == 0) return;
    const HostTable& host = Host();
    HostTexture* upBar = host.HostTextureFind(gui->txd, "window_up_bar");
    HostTexture* downBar = host.HostTextureFind(gui->txd, "window_down_bar");
    HostTexture* sideBar = host.HostTextureFind(gui->txd, "window_side_bar");

    const float X = PixelX(x);
    const float Y = PixelY(y);
    const float W = PixelY(width);
    const float H = PixelY(height);
    const float T = PixelY(kTitleBarHeight);
    const float B = PixelY(kFrameWidth);

    QueueFilledRect(X, Y, X + W, Y + H, kClientColour.r, kClientColour.g, kClientColour.b, kClientColour.a);
    DrawPiece(upBar, {X - B, Y - T, X, Y}, 0, 0.25f);
    DrawPiece(upBar, {X, Y - T, X + W, Y}, 0.25f, 0.75f);
    DrawPiece(upBar, {X + W, Y - T, X + W + B, Y}, 0.75f, 1);
    DrawPiece(sideBar, {X - B, Y, X, Y + H}, 0, 0.5f);
    DrawMirroredPiece(sideBar, {X + W, Y, X + W + B, Y + H}, 0, 0.5f);
    DrawPiece(downBar, {X - B, Y + H, X, Y + H + B}, 0, 0.25f);
    DrawPiece(downBar, {X, Y + H, X + W, Y + H + B}, 0.25f, 0.75f);
    DrawPiece(downBar, {X + W, Y + H, X + W + B, Y + H + B}, 0.75f, 1);

    if (titleAlign >= 0 && titleAlign <= 2) {
        float tx = x;
        if (titleAlign == 1) tx = x + WidthOf(width) * 0.5f;
        if (titleAlign == 2) tx = x + WidthOf(width);
        QueueString(title, gui->font, tx, y - kTitleCentre, kTitleSize, 255, 255, 255, 255, titleAlign);
    }

    for (GUIElement* e = firstElement; e != nullptr; e = e->next)
        CallWithAbsolutePosition(*this, *e, [](GUIElement& el) { el.Render(); });
}

// List: a framed column of selectable rows, with a scroll bar (repeating up
// and down buttons and a draggable scroller) while it holds more rows than fit.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "common/host_table.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/own_text.h"
#include "toolkit/core/text_fit.h"

namespace {

// Geometry, height units.
constexpr float kBarWidth = 20;           // the scroll bar; also its buttons' height
constexpr float kScrollerHalfHeight = 15;
constexpr float kScrollerMargin = 35;     // the scroller's centre stays this far inside the box
constexpr float kBorder = 5;

// A held scroll button steps once each time more than this has passed.
constexpr int32_t kScrollStepMs = 100;

// Texture rows and halves: "scroll_buttons" holds up, up pressed, down, down
// pressed stacked; "scroller" normal and dragged side by side.
constexpr float kButtonImageV = 0.25f;
constexpr float kDownButtonV = 0.5f;
constexpr float kScrollerImageU = 0.5f;

constexpr int kLeftAligned = 0;

bool IsShownAndActive(const GUIElement& e) { return e.renderState != 0 && e.processState != 0; }

uint32_t Now() { return *Host().HostTimeMs; }

// The box of this frame in layout units.
struct ListBox {
    float LH;      // height, height units
    float top, bottom;
    float hw;      // half the width, layout x units
    float bar;     // the scroll bar's width, layout x units
};

ListBox BoxOf(const GUIList& list) {
    const float LH = list.rowHeight * list.visibleRows;
    return {LH, list.y - LH / 2, list.y + LH / 2, WidthOf(list.width) / 2, WidthOf(kBarWidth)};
}

// The rows that fit, counted whole.
int WholeVisibleRows(const GUIList& list) { return static_cast<int>(list.visibleRows); }

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

// Scroll kept within the rows, and the selection within them too; an empty
// list selects -1.
void CorrectScrollAndSelection(GUIList& list) {
    if (list.hasScrollBar == 1) {
        if (list.scroll < 0) list.scroll = 0;
        if (list.scroll > list.rowCount - WholeVisibleRows(list))
            list.scroll = static_cast<int32_t>(static_cast<float>(list.rowCount) - list.visibleRows);
    } else {
        list.scroll = 0;
    }
    if (list.selected > list.rowCount - 1) list.selected = list.rowCount - 1;
}

// A fresh press on a filled row selects it; the scroll bar and empty rows below
// the last one change nothing.
void SelectRow(GUIList& list, const ListBox& box, float mx, float my) {
    const float cut = list.hasScrollBar == 1 ? box.bar : 0;
    if (!IsMouseJustPressed()) return;
    if (!AreCoordsInRect(mx, my, list.x - box.hw, box.top, list.x + box.hw - cut, box.bottom)) return;
    for (int i = 0; static_cast<float>(i) < list.visibleRows; ++i) {
        const float rowTop = box.top + static_cast<float>(i) * list.rowHeight;
        const bool onRow = list.x - box.hw <= mx && mx < list.x + box.hw && rowTop <= my &&
                           my < rowTop + list.rowHeight;
        if (onRow && list.scroll + i < list.rowCount) list.selected = list.scroll + i;
    }
}

// The scroller at the cursor's height, kept inside the box, and the rows scrolled
// to the whole step under it.
void MoveScroller(GUIList& list, const ListBox& box, float my) {
    list.thumbPos = my - list.y;
    if (list.thumbPos < kScrollerMargin - box.LH / 2) list.thumbPos = kScrollerMargin - box.LH / 2;
    if (list.thumbPos > box.LH / 2 - kScrollerMargin) list.thumbPos = box.LH / 2 - kScrollerMargin;
    const float hidden = static_cast<float>(list.rowCount) - list.visibleRows;
    const float travelled = list.thumbPos + box.LH / 2 - kScrollerMargin;
    list.scroll = static_cast<int32_t>(std::floor(hidden * travelled / (box.LH - 2 * kScrollerMargin)));
}

// A scroll button held under the cursor steps once per kScrollStepMs, the
// first step as soon as that much has passed since either button last stepped.
bool IsStepDue(const GUIList& list) { return static_cast<int32_t>(Now() - list.lastScrollTime) > kScrollStepMs; }

void StepScroll(GUIList& list, int by) {
    list.lastScrollTime = Now();
    list.scroll += by;
}

void ProcessScrollBar(GUIList& list, const ListBox& box, float mx, float my) {
    const bool held = MouseState->lmb != 0;
    const float barRight = list.x + box.hw;
    const float barLeft = barRight - box.bar;
    const bool onBar = barLeft <= mx && mx < barRight;

    // A press edge is not required to grab the scroller.
    if (list.dragging == 1) {
        if (held) {
            MoveScroller(list, box, my);
        } else {
            list.dragging = 0;
        }
    } else if (held && onBar && list.y + list.thumbPos - kScrollerHalfHeight <= my &&
               my < list.y + list.thumbPos + kScrollerHalfHeight) {
        list.dragging = 1;
        MoveScroller(list, box, my);
    }

    const bool buttonsFree = list.dragging == 0 && held && onBar;
    if (buttonsFree && box.top <= my && my < box.top + kBarWidth) {
        list.upHeld = 1;
        if (list.scroll > 0 && IsStepDue(list)) StepScroll(list, -1);
    } else {
        list.upHeld = 0;
    }
    if (buttonsFree && box.bottom - kBarWidth <= my && my < box.bottom) {
        list.downHeld = 1;
        const float hidden = static_cast<float>(list.rowCount) - list.visibleRows;
        if (static_cast<float>(list.scroll) < hidden && IsStepDue(list)) StepScroll(list, 1);
    } else {
        list.downHeld = 0;
    }

    // While dragged the scroller follows the mouse freely; otherwise it shows
    // where the rows are scrolled to.
    if (list.dragging == 0) {
        const float hidden = static_cast<float>(list.rowCount) - list.visibleRows;
        list.thumbPos = (box.LH - 2 * kScrollerMargin) * static_cast<float>(list.scroll) / hidden -
                        (box.LH / 2 - kScrollerMargin);
    }
}

}  // namespace

GUIList::GUIList(GUIStruct* context, RwV2D* position, float boxWidth, float rowsShown, float heightOfRow,
                 const char* const* initialRows, int count)
    : width(boxWidth),
      visibleRows(rowsShown),
      rowHeight(heightOfRow),
      rowCount(0),
      scroll(0),
      hasScrollBar(0),
      thumbPos(0),
      dragging(0),
      lastScrollTime(Now()),
      upHeld(0),
      downHeld(0),
      rows{},
      selected(0) {
    gui = context;
    x = position->x;
    y = position->y;
    renderState = 1;
    processState = 1;
    if (initialRows != nullptr)
        for (int i = 0; i < count; ++i) AddRow(initialRows[i]);
}

GUIList::~GUIList() { Reset(); }

void GUIList::AddRow(const char* text) {
    // The plug-in adds a row per file it finds, however many: a full list keeps what it has.
    if (rowCount >= kMaxRows) return;
    rows[rowCount] = CopyText(text);
    ++rowCount;
}

void GUIList::RemoveRow(int index) {
    if (index < 0 || index >= rowCount) return;
    std::free(rows[index]);
    for (int i = index; i + 1 < rowCount; ++i) rows[i] = rows[i + 1];
    --rowCount;
    rows[rowCount] = nullptr;
}

void GUIList::Reset() {
    for (int i = 0; i < rowCount; ++i) {
        std::free(rows[i]);
        rows[i] = nullptr;
    }
    rowCount = 0;
}

void GUIList::Process() {
    const FpuModeScope ownMode;
    if (!IsShownAndActive(*this)) return;
    const ListBox box = BoxOf(*this);
    const float mx = gui->mouse->x;
    const float my = gui->mouse->y;
    hasScrollBar = visibleRows < static_cast<float>(rowCount) ? 1 : 0;
    CorrectScrollAndSelection(*this);
    SelectRow(*this, box, mx, my);
    if (hasScrollBar == 1) ProcessScrollBar(*this, box, mx, my);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

namespace {

// The named textures, looked up again on every Render.
struct ListTextures {
    HostTexture *corners, *horizontal, *vertical, *buttons, *scroller;
};

ListTextures FindTextures(HostTxd* txd) {
    const HostTable& host = Host();
    return {host.HostTextureFind(txd, "list_corners"), host.HostTextureFind(txd, "list_horisontal_borders"),
            host.HostTextureFind(txd, "list_vertical_borders"), host.HostTextureFind(txd, "scroll_buttons"),
            host.HostTextureFind(txd, "scroller")};
}

// Pixel edges of the box.
struct PixelBox {
    float l, r, t, b;
};

// The black box, its four corners and four borders.
void DrawFrame(const ListTextures& tx, PixelBox p, float B) {
    QueueFilledRect(p.l, p.t, p.r, p.b, 0, 0, 0, 255);
    QueueTexturedRect(tx.corners, p.l - B, p.t - B, p.l, p.t, 0, 0, 0.5f, 0.5f);
    QueueTexturedRect(tx.corners, p.r, p.t - B, p.r + B, p.t, 0.5f, 0, 1, 0.5f);
    QueueTexturedRect(tx.corners, p.l - B, p.b, p.l, p.b + B, 0, 0.5f, 0.5f, 1);
    QueueTexturedRect(tx.corners, p.r, p.b, p.r + B, p.b + B, 0.5f, 0.5f, 1, 1);
    QueueTexturedRect(tx.vertical, p.l - B, p.t, p.l, p.b, 0, 0, 0.5f, 1);
    QueueTexturedRect(tx.vertical, p.r, p.t, p.r + B, p.b, 0.5f, 0, 1, 1);
    QueueTexturedRect(tx.horizontal, p.l, p.t - B, p.r, p.t, 0, 0, 1, 0.5f);
    QueueTexturedRect(tx.horizontal, p.l, p.b, p.r, p.b + B, 0, 0.5f, 1, 1);
}

// A row too long for the box is cut where it reaches the box's right edge
// (the scroll bar's left edge while there is one) and ends in "...". Uncut,
// ten long file names took hundreds of glyphs each, ran to the screen's edge
// and used up the draw queue, so that later widgets vanished.
constexpr char kEllipsis[] = "...";
constexpr size_t kCutRowSize = 256;

const char* RowFitting(const GUIList& list, const char* row, float sizePx, double widthPx, char (&cut)[kCutRowSize]) {
    GUIFont* font = list.gui->font;
    if (font == nullptr || TextWidthPixels(*font, row, sizePx) <= widthPx) return row;
    const double room = widthPx - TextWidthPixels(*font, kEllipsis, sizePx);
    size_t n = room > 0 ? FittingLength(*font, row, sizePx, room) : 0;
    if (n > kCutRowSize - sizeof kEllipsis) n = kCutRowSize - sizeof kEllipsis;
    std::memcpy(cut, row, n);
    std::memcpy(cut + n, kEllipsis, sizeof kEllipsis);
    return cut;
}

// The selected row as a white band, the visible rows as text over it: black on
// the band, white elsewhere.
void DrawRows(const GUIList& list, PixelBox p, float RH) {
    const int shown = WholeVisibleRows(list);
    const int d = list.selected - list.scroll;
    if (d >= 0 && d < shown)
        QueueFilledRect(p.l, p.t + static_cast<float>(d) * RH, p.r, p.t + static_cast<float>(d + 1) * RH, 255, 255,
                       255, 255);
    const float LH = list.rowHeight * list.visibleRows;
    const double widthPx = (list.hasScrollBar == 1 ? p.r - PixelY(kBarWidth) : p.r) - p.l;
    char cut[kCutRowSize];
    for (int i = 0; i < shown && i < list.rowCount - list.scroll; ++i) {
        const int row = list.scroll + i;
        const uint8_t shade = row == list.selected ? 0 : 255;
        const float rowY = list.y - LH / 2 + list.rowHeight / 2 + static_cast<float>(i) * list.rowHeight;
        QueueString(RowFitting(list, list.rows[row], RH, widthPx, cut), list.gui->font, LayoutX(p.l), rowY,
                   list.rowHeight, shade, shade, shade, 255, kLeftAligned);
    }
}

// The bar's black strip, its two buttons (pressed while held) and the scroller.
void DrawScrollBar(const GUIList& list, const ListTextures& tx, PixelBox p, float Y) {
    const float SB = PixelY(kBarWidth);
    QueueFilledRect(p.r - SB, p.t, p.r, p.b, 0, 0, 0, 255);
    const float upV = list.upHeld == 1 ? kButtonImageV : 0;
    QueueTexturedRect(tx.buttons, p.r - SB, p.t, p.r, p.t + SB, 0, upV, 1, upV + kButtonImageV);
    const float downV = kDownButtonV + (list.downHeld == 1 ? kButtonImageV : 0);
    QueueTexturedRect(tx.buttons, p.r - SB, p.b - SB, p.r, p.b, 0, downV, 1, downV + kButtonImageV);
    const float thumb = Y + PixelY(list.thumbPos);
    const float half = PixelY(kScrollerHalfHeight);
    const float u = list.dragging == 1 ? kScrollerImageU : 0;
    QueueTexturedRect(tx.scroller, p.r - SB, thumb - half, p.r, thumb + half, u, 0, u + kScrollerImageU, 1);
}

}  // namespace

void GUIList::Render() {
    const FpuModeScope ownMode;
    if (renderState == 0) return;
    const ListTextures tx = FindTextures(gui->txd);
    const float X = PixelX(x);
    const float Y = PixelY(y);
    const float LW = PixelY(width);
    const float LHp = PixelY(rowHeight * visibleRows);
    const PixelBox p{X - LW / 2, X + LW / 2, Y - LHp / 2, Y + LHp / 2};

    DrawFrame(tx, p, PixelY(kBorder));
    DrawRows(*this, p, PixelY(rowHeight));
    if (hasScrollBar == 1) DrawScrollBar(*this, tx, p, Y);
}

// Brisel: a small immediate-mode GUI toolkit for the host game.
//
// Everything is drawn as screen-space quads appended to the host's DrawQueue,
// fresh every frame. Coordinates are layout units: x runs 0 to 1024 across the
// screen's width, y 0 to 1024 down its height; lengths are height units (1/1024
// of the screen height either way) and go through HeightToWidth where they are
// added to an x. Nothing here reports errors: missing files and textures give
// empty or null results, and a null texture is drawn as one.
//
// This header is the whole of the library's interface; every name in it, and
// no other, is exported.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#if defined(BRISEL_BUILD)
#define BRISEL_API __declspec(dllexport)
#else
#define BRISEL_API __declspec(dllimport)
#endif
#else
#define BRISEL_API __attribute__((visibility("default")))
#endif

// Host objects, only ever passed by address.
struct HostTexture;
struct HostTxd;

// The host engine's 2D vector.
struct RwV2D {
    float x, y;
};

// The host engine's colour: four bytes r, g, b, a.
struct RwRGBA {
    uint8_t r, g, b, a;
};

// The host's mouse record (20 bytes), read in place, never written.
#ifndef PX_CMOUSESTATE_DEFINED
#define PX_CMOUSESTATE_DEFINED
struct CMouseState {
    uint8_t lmb;        // 0: left button, nonzero while held
    uint8_t rmb;        // 1: right button
    uint8_t mmb;        // 2: middle button
    uint8_t wheelUp;    // 3
    uint8_t wheelDown;  // 4
    uint8_t unused[7];  // 5-11
    float x;            // 12: horizontal movement this frame
    float y;            // 16: vertical movement this frame, positive upwards
};
static_assert(sizeof(CMouseState) == 20);
#endif

struct GUIFont;
class GUIMouse;
class GUIWindow;

// ---------------------------------------------------------------------------
// Context
// ---------------------------------------------------------------------------

// What every widget draws with; filled by the caller, only read here.
struct GUIStruct {
    HostTexture* texture;  // the atlas the widgets cut their pieces from
    HostTxd* txd;          // where named textures ("window_up_bar" ...) are looked up
    GUIFont* font;         // the font of all text
    GUIMouse* mouse;       // the cursor every hit test reads
};

// ---------------------------------------------------------------------------
// Layout units, drawing and numbers
// ---------------------------------------------------------------------------

// Layout x to screen pixels.
BRISEL_API float ToScreenX(float x);
// Layout y, or a length in height units, to screen pixels.
BRISEL_API float ToScreenY(float y);
// Screen pixels to layout x.
BRISEL_API float FromScreenX(float px);
// A length in height units as layout x units.
BRISEL_API float HeightToWidth(float length);
// floor(x + 0.5).
BRISEL_API double RoundFloat(double x);
// f printed with "%g" into a buffer shared with the font reader; valid until the next call.
BRISEL_API char* FloatToString(float f);
// Queues a white, opaque textured quad; corners in pixels, texture rectangle in fractions.
BRISEL_API void DrawTexturedRect(HostTexture* texture, float left, float top, float right, float bottom,
                                 float uLeft, float vTop, float uRight, float vBottom);
// Queues an untextured quad of one colour; corners in pixels.
BRISEL_API void DrawFilledRect(float left, float top, float right, float bottom, uint8_t r, uint8_t g,
                               uint8_t b, uint8_t a);
// The texture-dictionary slot of that name, loaded from path (and referenced) only if new.
BRISEL_API int LoadTxdSlot(const char* name, const char* path);

// ---------------------------------------------------------------------------
// Fonts and text
// ---------------------------------------------------------------------------

// Advance widths, laid out like the host's standard-font table (210 bytes).
struct GUIFontMetrics {
    int8_t widths[208];  // characters 0x20 to 0xEF; a width w advances w/32 of a cell
    int8_t spaceWidth;   // used for the space instead of widths[0]
    int8_t fixedWidth;   // kept, not used for drawing
};
static_assert(sizeof(GUIFontMetrics) == 210);

// A bitmap font: a texture with 16 columns of glyph cells, and its widths.
// Single-byte text is Windows-1252. Its characters 0xF0 to 0xFF lie past the
// grid and the width table: a font of our own keeps them in a second texture
// ("font_high", 1/4 of the grid's height: a row of 0xE0..0xEF, whose cells in
// the grid run past its texture's edge, and a row of 0xF0..0xFF, in cells of
// the grid's size) with their widths. Without it (the host's font) they draw
// as their letters without marks.
struct GUIFont {
    HostTexture* texture;
    GUIFontMetrics metrics;
    HostTexture* highTexture;  // 0xE0..0xFF, null when the font has none
    int8_t highWidths[16];     // their widths
};

// "STANDARD" borrows the host's font; any other name loads DATA\FONTS\<name>.DAT and .TXD.
BRISEL_API GUIFont* LoadFont(const char* name);
// Frees the record; the font's texture dictionary stays with the host.
BRISEL_API void UnloadFont(GUIFont* font);
// Fills metrics from the .DAT file at the game directory + relativePath (the
// widths of 0x20..0x7F, and of 0x80..0xEF where the file has them).
BRISEL_API void ReadFontMetrics(GUIFontMetrics* metrics, const char* relativePath);
// The sum of the text's advance widths, in width units.
BRISEL_API int GetTextWidth(GUIFont* font, const char* text);
// Queues one line of text centred on y, size high; alignment 1 centred on x, 2 ending at x,
// otherwise starting at x. Layout units. 0 for a null or empty text, else 1.
BRISEL_API int DrawString(const char* text, GUIFont* font, float x, float y, float size, uint8_t r, uint8_t g,
                          uint8_t b, uint8_t a, int alignment);
// Queues one glyph cell; pixels, y the cell's vertical centre.
BRISEL_API void DrawGlyph(unsigned char ch, GUIFont* font, float x, float y, float size, uint8_t r, uint8_t g,
                          uint8_t b, uint8_t a);

// ---------------------------------------------------------------------------
// Mouse and keys
// ---------------------------------------------------------------------------

BRISEL_API extern CMouseState* MouseState;      // the host's mouse record of this frame
BRISEL_API extern CMouseState* PrevMouseState;  // and of the previous frame
BRISEL_API extern float* MouseSensitivity;      // the host's mouse sensitivity

// The left button is held now and was not in the previous frame.
BRISEL_API bool IsMouseJustPressed();
// left <= x < right and top <= y < bottom.
BRISEL_API bool AreCoordsInRect(float x, float y, float left, float top, float right, float bottom);
// The virtual key (taken modulo 256) is held.
BRISEL_API bool IsKeyDown(int virtualKey);
// The character of a held digit or decimal-point key (top row first), or 0.
BRISEL_API unsigned char GetPressedNumKey();

// The software cursor: a position in layout units moved by the host's mouse.
class BRISEL_API GUIMouse {
public:
    uint8_t renderState;   // drawn only while exactly 1
    uint8_t processState;  // moves only while this and renderState are nonzero
    HostTexture* texture;  // the atlas; the cursor is its bottom-right sixteenth
    float x, y;            // the hot spot (top-left of the image), 0 to 1024 each
    float prevX, prevY;    // the position before the last Process

    // Shown, at the centre of the screen, without a texture.
    GUIMouse();
    // Shown, at the centre, with the context's atlas.
    explicit GUIMouse(GUIStruct* gui);
    // Back to the state of GUIMouse(gui).
    void Reset(GUIStruct* gui);
    // Takes the cursor image from another texture object.
    void SetTexture(int textureObject);
    // Moves by this frame's mouse movement, kept on the screen.
    void Process();
    // Queues the cursor, 30 height units square.
    void Render();
};

// ---------------------------------------------------------------------------
// Elements and windows
// ---------------------------------------------------------------------------

// The base of every widget. Inside a window, x and y are offsets from the
// window (x in height units); during the window's calls to Process and Render
// they hold absolute layout units, and are put back afterwards.
class BRISEL_API GUIElement {
public:
    uint8_t renderState = 0;   // drawn only while nonzero
    uint8_t processState = 0;  // takes input only while this and renderState are nonzero
    GUIElement* prev;          // chain of the owning window
    GUIElement* next;
    GUIStruct* gui = nullptr;
    GUIWindow* parent = nullptr;  // set by GUIWindow::AddElement
    float x = 0, y = 0;           // the widget's anchor

    // Not in any chain yet.
    GUIElement();
    // Elements are not copied: a copy would share the chain and free the
    // same text twice.
    GUIElement(const GUIElement&) = delete;
    GUIElement& operator=(const GUIElement&) = delete;
    // Releases nothing of its own.
    virtual ~GUIElement();
    // Every element lives on the library's heap, whoever says new and delete:
    // a caller's runtime may have a heap of its own.
    static void* operator new(size_t size);
    static void operator delete(void* p);
    // Takes this frame's input; the base does nothing.
    virtual void Process();
    // Queues this frame's drawing; the base does nothing.
    virtual void Render();
    // The last element of the chain from here on.
    GUIElement* GetLastElement();
    // Shows or hides the element.
    void SetRenderState(bool state);
};

// A framed panel with a title bar that drags it, holding a chain of elements.
// x, y is the top-left of the client area; the title bar is the 50 height
// units above it, the frame 8 height units on the other three sides.
class BRISEL_API GUIWindow : public GUIElement {
public:
    uint8_t dragging;                  // a title-bar drag is under way
    float dragOffsetX, dragOffsetY;    // cursor minus window position at its start
    float width, height;               // the client area, height units
    char* title;                       // own copy, or null
    int titleAlign;                    // 0 left, 1 centred, 2 right, else no title
    GUIElement* firstElement;          // head of the chain, or null

    // Shown and active, not dragging, empty; copies the title.
    GUIWindow(GUIStruct* gui, RwV2D* position, RwV2D* size, const unsigned char* title, int titleAlign);
    // Frees the title, then destroys every element in the chain without freeing their storage.
    ~GUIWindow() override;
    // Appends an element to the chain and makes this window its parent.
    void AddElement(GUIElement* element);
    // Drags by the title bar, then processes the elements.
    void Process() override;
    // Queues the frame and the title, then renders the elements.
    void Render() override;
};

// ---------------------------------------------------------------------------
// Widgets
//
// Each is an element: a window drives it, or its owner calls Process and then
// Render once per frame with x, y in absolute layout units. Flags such as
// `clicked` and `changed` hold for one frame: the next Process clears them.
// ---------------------------------------------------------------------------

// A push button: a bar with rounded ends, a centred text and an optional caption
// above. x, y is its centre. A click is the left button released over it after
// it was held over it.
class BRISEL_API GUIButton : public GUIElement {
public:
    using Callback = void (*)(GUIButton* button, void* userData);

    float captionSize;     // height units
    float textSize;        // height units
    float height;          // of the bar, height units
    float width;           // of the middle piece, height units; the end caps lie outside it
    RwRGBA color;          // of the bar and its text; rewritten by every Process
    void* userData;        // handed to the callback, never dereferenced
    Callback callback;     // called in the frame of a click, after `clicked` is set; or null
    int32_t pressed;       // 1 from the left button held over it until its release
    uint8_t clicked;       // 1 after the Process in which a click completed
    const char* caption;   // shown above the bar; the creator's, not copied; or null
    char* text;            // own copy
    RwRGBA textTint;       // the text's colour is `color` times this; white at construction

    // Shown and active, white, not pressed; copies text (height before width).
    GUIButton(GUIStruct* gui, float x, float y, float height, float width, const char* text, float textSize,
              const char* caption, float captionSize, void* userData, Callback callback);
    // Frees the text copy.
    ~GUIButton() override;
    // Replaces the text with a copy of another.
    void SetText(const char* text);
    // Hover, press and click.
    void Process() override;
    // Queues the bar, the caption and the text.
    void Render() override;
};

class GUITextField;

// Edits a float between min and max with a knob dragged along a track; the
// value shows below it and opens a decimal entry field when clicked. x, y is
// the centre of the track.
class BRISEL_API GUISlider : public GUIElement {
public:
    int32_t dragging;           // 1 while the knob is dragged
    const char* caption;        // shown above the track; the creator's, not copied; or null
    float textSize;             // of caption and value, height units
    float knobOffset;           // the knob's centre from x, layout x units
    float fraction;             // 0 at min, 1 at max
    float min, max;             // the values at the track's ends
    float value;
    RwRGBA color;               // of the knob; rewritten by every Process
    GUITextField* valueField;   // the open value entry, owned; or null
    float* boundValue;          // kept equal to value by every Process; or null
    float placedTravel;         // the knob's travel either side of x when it was placed, layout x units

    // Starts at the bound variable's value, or at min without one.
    GUISlider(GUIStruct* gui, const char* caption, float textSize, float x, float y, float min, float max,
              float* boundValue);
    // Destroys an open value entry.
    ~GUISlider() override;
    // Moves value, knob and bound variable together; not clamped until the next Process.
    void SetValue(float v);
    // Drag, clamp, write the bound variable, open and close the value entry.
    void Process() override;
    // Queues track, knob, value (or the open entry) and caption.
    void Render() override;
};

// A one-line entry field of fixed capacity that types while focused, one
// character per key press. x, y is the centre of the box.
class BRISEL_API GUITextField : public GUIElement {
public:
    float width;              // height units
    float height;             // height units; also the text size
    char* buffer;             // maxLength + 1 bytes, owned
    int32_t maxLength;        // the most characters the text holds
    uint8_t backspaceLatch;   // a Backspace press was acted on and the key is still down
    uint8_t lastKey;          // the character seen in the latest frame, 0 for none
    int32_t inputMode;        // 1 free text, 2 decimal number, 3 signed number, else no input
    uint8_t focused;          // takes keyboard input

    // Unfocused; the initial text (null for none) is cut to maxLength characters.
    GUITextField(GUIStruct* gui, RwV2D* position, RwV2D* size, const char* text, int maxLength, int inputMode);
    GUITextField(GUIStruct* gui, float x, float y, float width, float height, const char* text, int maxLength,
                 int inputMode);
    // Frees the buffer.
    ~GUITextField() override;
    // Appends a character while the text is shorter than maxLength.
    void AddSymbol(char symbol);
    // Removes the last character, if any.
    void RemoveSymbol();
    // One frame of free-text typing.
    void ProcessTextInput();
    // One frame of signed-number typing: digits, "." and "-" anywhere.
    void ProcessIntInput();
    // The text itself.
    char* GetText();
    // Copies the text, terminator included, into out, which must hold it; returns out.
    char* GetText(char* out);
    // Replaces the text, cut to maxLength characters; returns buffer.
    char* SetText(const char* text);
    // The text read as by "%f"; 0 when it holds no number.
    float GetFloat();
    // The text is empty.
    bool IsEmpty();
    // Focus on release of the left button, then typing by input mode.
    void Process() override;
    // Queues the white box and the text in black.
    void Render() override;
};

// A column of selectable text rows in a framed box, with a scroll bar while
// more rows are held than fit. x, y is the centre of the box.
class BRISEL_API GUIList : public GUIElement {
public:
    static constexpr int kMaxRows = 100;

    float width;              // of the box with its scroll bar, height units
    float visibleRows;        // rows shown; the box is visibleRows * rowHeight high
    float rowHeight;          // height units; also the text size
    int32_t rowCount;
    int32_t scroll;           // the first row shown
    uint8_t hasScrollBar;     // visibleRows < rowCount, as of the last Process
    float thumbPos;           // the scroller's centre from y, height units
    uint8_t dragging;         // the scroller is dragged
    uint32_t lastScrollTime;  // HostTimeMs of the last step of a scroll button
    uint8_t upHeld;           // the up button is held
    uint8_t downHeld;         // the down button is held
    char* rows[kMaxRows];     // own copies, rows[0] to rows[rowCount - 1]
    int32_t selected;         // the selected row; -1 once processed while empty

    // Copies the first count of rows (at most kMaxRows); rows may be null when count is 0.
    GUIList(GUIStruct* gui, RwV2D* position, float width, float visibleRows, float rowHeight,
            const char* const* rows, int count);
    // Frees every row.
    ~GUIList() override;
    // Appends a copy of text; a full list (kMaxRows) ignores it.
    void AddRow(const char* text);
    // Frees one row and closes the gap; an index outside the rows does nothing.
    void RemoveRow(int index);
    // Frees every row; selection and scroll are corrected by the next Process.
    void Reset();
    // Selection, scroll buttons and scroller.
    void Process() override;
    // Queues the box, the selected band, the rows and the scroll bar.
    void Render() override;
};

// A square check box that flips on each fresh press on it, with an optional
// text beside or above. x, y is the centre of the box.
class BRISEL_API GUICheck : public GUIElement {
public:
    char* text;              // own copy, or null
    int32_t textPlacement;   // 0 left of the box, 1 above, 2 right, else no text
    float size;              // side of the box, height units
    float textSize;          // height units
    uint8_t checked;
    uint8_t changed;         // 1 after the Process in which a press flipped `checked`

    // Shown and active; copies text (null: no text, size and placement 0).
    GUICheck(GUIStruct* gui, RwV2D* position, float size, bool checked, const char* text, float textSize,
             int textPlacement);
    // Frees the text copy.
    ~GUICheck() override;
    // Flips on a fresh press on the box.
    void Process() override;
    // Queues the box and the text.
    void Render() override;
};

// A static coloured text at x, y; drawn whatever its flags say, takes no input.
class BRISEL_API GUILabel : public GUIElement {
public:
    char* text;          // own copy
    float textSize;      // height units
    int32_t alignment;   // 0 starts, 1 centres, 2 ends the text at x
    RwRGBA color;

    // Copies the text and the colour.
    GUILabel(GUIStruct* gui, RwV2D* position, const char* text, float textSize, RwRGBA* colour, int alignment);
    // Frees the text copy.
    ~GUILabel() override;
    // Replaces the text with a copy of another.
    void SetText(const char* text);
    // Queues the text.
    void Render() override;
};

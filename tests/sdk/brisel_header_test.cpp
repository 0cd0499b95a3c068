// The SDK header as a mod compiles it: in the Microsoft C++ ABI for 32-bit
// Windows (clang with Microsoft's extensions and compatibility, C++17), and
// with MinGW's g++ (the same 32-bit layout). Compiled, never run: a change
// to an exported class that would move a member or change a size under mods
// already built stops the build here.
#include <brisel/brisel.h>

#include <cstddef>
#include <type_traits>

// offsetof on the polymorphic classes is what every compiler for the target
// does: the members' offsets are the ABI.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif

#if !defined(_WIN32) || defined(_WIN64)
#error "the layouts below are those of 32-bit Windows"
#endif

// Elements are not copied (a copy would free the same text twice).
static_assert(!std::is_copy_constructible_v<GUIElement> && !std::is_copy_assignable_v<GUIElement>);
// Derived classes lose copying through their base, but one that declared its own copy constructor
// could bring it back, so each is checked by name.
static_assert(!std::is_copy_constructible_v<GUIButton> && !std::is_copy_assignable_v<GUIButton>);
static_assert(!std::is_copy_constructible_v<GUIWindow> && !std::is_copy_constructible_v<GUISlider>);
static_assert(!std::is_copy_constructible_v<GUITextField> && !std::is_copy_constructible_v<GUIList>);
static_assert(!std::is_copy_constructible_v<GUICheck> && !std::is_copy_constructible_v<GUILabel>);
// Lets a derived element be deleted through a GUIElement pointer with its own destructor run. It
// also means that each element starts with a vtable pointer.
static_assert(std::has_virtual_destructor_v<GUIElement>);

// Sizes and the offset of every public member.
static_assert(sizeof(RwV2D) == 8);
static_assert(offsetof(RwV2D, x) == 0);
static_assert(offsetof(RwV2D, y) == 4);
// One byte per channel in the order r, g, b, a. Swapping two channels would keep the size at 4, so
// only the offsets can catch it.
static_assert(sizeof(RwRGBA) == 4);
static_assert(offsetof(RwRGBA, r) == 0);
static_assert(offsetof(RwRGBA, g) == 1);
static_assert(offsetof(RwRGBA, b) == 2);
static_assert(offsetof(RwRGBA, a) == 3);
// Five one-byte members fill 0 to 4, and unused takes up the space before x. Were unused only
// three bytes long, x would move up to 8, so its length is part of the layout.
static_assert(sizeof(CMouseState) == 20);
static_assert(offsetof(CMouseState, lmb) == 0);
static_assert(offsetof(CMouseState, rmb) == 1);
static_assert(offsetof(CMouseState, mmb) == 2);
static_assert(offsetof(CMouseState, wheelUp) == 3);
static_assert(offsetof(CMouseState, wheelDown) == 4);
static_assert(offsetof(CMouseState, unused) == 5);
static_assert(offsetof(CMouseState, x) == 12);
static_assert(offsetof(CMouseState, y) == 16);
// Four slots of four bytes each, without padding.
static_assert(sizeof(GUIStruct) == 16);
static_assert(offsetof(GUIStruct, texture) == 0);
static_assert(offsetof(GUIStruct, txd) == 4);
static_assert(offsetof(GUIStruct, font) == 8);
static_assert(offsetof(GUIStruct, mouse) == 12);
// The first flag lies at 0, so there is no vtable pointer here, unlike in GUIElement, where the
// same two flags start at 4. Two bytes of padding bring texture to 4.
static_assert(sizeof(GUIMouse) == 24);
static_assert(offsetof(GUIMouse, renderState) == 0);
static_assert(offsetof(GUIMouse, processState) == 1);
static_assert(offsetof(GUIMouse, texture) == 4);
static_assert(offsetof(GUIMouse, x) == 8);
static_assert(offsetof(GUIMouse, y) == 12);
static_assert(offsetof(GUIMouse, prevX) == 16);
static_assert(offsetof(GUIMouse, prevY) == 20);
// The vtable pointer takes bytes 0 to 3, the two flags 4 and 5, and padding 6 and 7. The last
// member ends exactly at 32, leaving no tail padding that one compiler might reuse for derived
// members and another not. A member added here would shift every element class below.
static_assert(sizeof(GUIElement) == 32);
static_assert(offsetof(GUIElement, renderState) == 4);
static_assert(offsetof(GUIElement, processState) == 5);
static_assert(offsetof(GUIElement, prev) == 8);
static_assert(offsetof(GUIElement, next) == 12);
static_assert(offsetof(GUIElement, gui) == 16);
static_assert(offsetof(GUIElement, parent) == 20);
static_assert(offsetof(GUIElement, x) == 24);
static_assert(offsetof(GUIElement, y) == 28);
// The window's own members begin at 32, straight after the base, as in the other element classes
// below.
static_assert(sizeof(GUIWindow) == 64);
static_assert(offsetof(GUIWindow, dragging) == 32);
static_assert(offsetof(GUIWindow, dragOffsetX) == 36);
static_assert(offsetof(GUIWindow, dragOffsetY) == 40);
static_assert(offsetof(GUIWindow, width) == 44);
static_assert(offsetof(GUIWindow, height) == 48);
static_assert(offsetof(GUIWindow, title) == 52);
static_assert(offsetof(GUIWindow, titleAlign) == 56);
static_assert(offsetof(GUIWindow, firstElement) == 60);
static_assert(sizeof(GUIButton) == 80);
static_assert(offsetof(GUIButton, captionSize) == 32);
static_assert(offsetof(GUIButton, textSize) == 36);
// Height comes before width here, the reverse of GUIWindow and GUITextField. Exchanging them would
// leave the size at 80 and silently swap the two in mods already built.
static_assert(offsetof(GUIButton, height) == 40);
static_assert(offsetof(GUIButton, width) == 44);
static_assert(offsetof(GUIButton, color) == 48);
static_assert(offsetof(GUIButton, userData) == 52);
static_assert(offsetof(GUIButton, callback) == 56);
static_assert(offsetof(GUIButton, pressed) == 60);
static_assert(offsetof(GUIButton, clicked) == 64);
static_assert(offsetof(GUIButton, caption) == 68);
static_assert(offsetof(GUIButton, text) == 72);
static_assert(offsetof(GUIButton, textTint) == 76);
// The same size as GUIButton by coincidence of members, not by a shared layout: beyond the base,
// the offsets mean different things.
static_assert(sizeof(GUISlider) == 80);
static_assert(offsetof(GUISlider, dragging) == 32);
static_assert(offsetof(GUISlider, caption) == 36);
static_assert(offsetof(GUISlider, textSize) == 40);
static_assert(offsetof(GUISlider, knobOffset) == 44);
static_assert(offsetof(GUISlider, fraction) == 48);
static_assert(offsetof(GUISlider, min) == 52);
static_assert(offsetof(GUISlider, max) == 56);
static_assert(offsetof(GUISlider, value) == 60);
static_assert(offsetof(GUISlider, color) == 64);
static_assert(offsetof(GUISlider, valueField) == 68);
static_assert(offsetof(GUISlider, boundValue) == 72);
static_assert(offsetof(GUISlider, placedTravel) == 76);
static_assert(sizeof(GUITextField) == 60);
static_assert(offsetof(GUITextField, width) == 32);
static_assert(offsetof(GUITextField, height) == 36);
static_assert(offsetof(GUITextField, buffer) == 40);
static_assert(offsetof(GUITextField, maxLength) == 44);
// This latch and lastKey take one byte each, at 48 and 49; inputMode then starts at the next
// multiple of four, 52.
static_assert(offsetof(GUITextField, backspaceLatch) == 48);
static_assert(offsetof(GUITextField, lastKey) == 49);
static_assert(offsetof(GUITextField, inputMode) == 52);
static_assert(offsetof(GUITextField, focused) == 56);
// The rows are stored inside the object, so their capacity is part of its size.
static_assert(sizeof(GUIList) == 476);
static_assert(offsetof(GUIList, width) == 32);
static_assert(offsetof(GUIList, visibleRows) == 36);
static_assert(offsetof(GUIList, rowHeight) == 40);
static_assert(offsetof(GUIList, rowCount) == 44);
static_assert(offsetof(GUIList, scroll) == 48);
static_assert(offsetof(GUIList, hasScrollBar) == 52);
static_assert(offsetof(GUIList, thumbPos) == 56);
static_assert(offsetof(GUIList, dragging) == 60);
static_assert(offsetof(GUIList, lastScrollTime) == 64);
static_assert(offsetof(GUIList, upHeld) == 68);
static_assert(offsetof(GUIList, downHeld) == 69);
// From 72 to 472 is 400 bytes, or 100 entries of four bytes. Raising the number of rows would move
// selected and enlarge the class, which breaks mods that allocate lists themselves.
static_assert(offsetof(GUIList, rows) == 72);
static_assert(offsetof(GUIList, selected) == 472);
// The two flags at 48 and 49 are followed by padding, which rounds the size up to 52.
static_assert(sizeof(GUICheck) == 52);
static_assert(offsetof(GUICheck, text) == 32);
static_assert(offsetof(GUICheck, textPlacement) == 36);
static_assert(offsetof(GUICheck, size) == 40);
static_assert(offsetof(GUICheck, textSize) == 44);
static_assert(offsetof(GUICheck, checked) == 48);
static_assert(offsetof(GUICheck, changed) == 49);
// Four members of four bytes after the base: 32 + 16 = 48.
static_assert(sizeof(GUILabel) == 48);
static_assert(offsetof(GUILabel, text) == 32);
static_assert(offsetof(GUILabel, textSize) == 36);
static_assert(offsetof(GUILabel, alignment) == 40);
static_assert(offsetof(GUILabel, color) == 44);

# Names the game build's Brisel.fp exports, demangled, one a line: exactly
# the toolkit's API, each marked for export in its header. Nothing of common/
# (the draw-queue writers, the host table) belongs here.
#
# Exporting a polymorphic class exports its vtable and its typeinfo too: the
# plug-in's objects of the class point at the toolkit's vtable, and
# dynamic_cast and exceptions across the DLL boundary compare typeinfo. The
# Linux library also exports the typeinfo name beside each typeinfo.
AreCoordsInRect(float, float, float, float, float, float)
DrawFilledRect(float, float, float, float, unsigned char, unsigned char, unsigned char, unsigned char)
DrawGlyph(unsigned char, GUIFont*, float, float, float, unsigned char, unsigned char, unsigned char, unsigned char)
DrawString(char const*, GUIFont*, float, float, float, unsigned char, unsigned char, unsigned char, unsigned char, int)
DrawTexturedRect(HostTexture*, float, float, float, float, float, float, float, float)
FloatToString(float)
FromScreenX(float)
GUIElement::GUIElement()
GUIElement::GetLastElement()
GUIElement::Process()
GUIElement::Render()
GUIElement::SetRenderState(bool)
GUIElement::~GUIElement()
GUIMouse::GUIMouse()
GUIMouse::GUIMouse(GUIStruct*)
GUIMouse::Process()
GUIMouse::Render()
GUIMouse::Reset(GUIStruct*)
GUIMouse::SetTexture(int)
GUIWindow::AddElement(GUIElement*)
GUIWindow::GUIWindow(GUIStruct*, RwV2D*, RwV2D*, unsigned char const*, int)
GUIWindow::Process()
GUIWindow::Render()
GUIWindow::~GUIWindow()
GetPressedNumKey()
GetTextWidth(GUIFont*, char const*)
HeightToWidth(float)
IsKeyDown(int)
IsMouseJustPressed()
LoadFont(char const*)
LoadTxdSlot(char const*, char const*)
MouseSensitivity
MouseState
PrevMouseState
ReadFontMetrics(GUIFontMetrics*, char const*)
RoundFloat(double)
ToScreenX(float)
ToScreenY(float)
UnloadFont(GUIFont*)
typeinfo for GUIElement
typeinfo for GUIWindow
vtable for GUIElement
vtable for GUIWindow

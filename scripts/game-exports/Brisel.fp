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
GUIButton::GUIButton(GUIStruct*, float, float, float, float, char const*, float, char const*, float, void*, void (*)(GUIButton*, void*))
GUIButton::~GUIButton()
GUIButton::SetText(char const*)
GUIButton::Process()
GUIButton::Render()
typeinfo for GUIButton
vtable for GUIButton
GUITextField::GUITextField(GUIStruct*, RwV2D*, RwV2D*, char const*, int, int)
GUITextField::GUITextField(GUIStruct*, float, float, float, float, char const*, int, int)
GUITextField::~GUITextField()
GUITextField::AddSymbol(char)
GUITextField::RemoveSymbol()
GUITextField::ProcessTextInput()
GUITextField::ProcessIntInput()
GUITextField::GetText()
GUITextField::GetText(char*)
GUITextField::SetText(char const*)
GUITextField::GetFloat()
GUITextField::IsEmpty()
GUITextField::Process()
GUITextField::Render()
typeinfo for GUITextField
vtable for GUITextField
GUISlider::GUISlider(GUIStruct*, char const*, float, float, float, float, float, float*)
GUISlider::~GUISlider()
GUISlider::SetValue(float)
GUISlider::Process()
GUISlider::Render()
typeinfo for GUISlider
vtable for GUISlider
GUIList::GUIList(GUIStruct*, RwV2D*, float, float, float, char const* const*, int)
GUIList::~GUIList()
GUIList::AddRow(char const*)
GUIList::RemoveRow(int)
GUIList::Reset()
GUIList::Process()
GUIList::Render()
typeinfo for GUIList
vtable for GUIList
GUICheck::GUICheck(GUIStruct*, RwV2D*, float, bool, char const*, float, int)
GUICheck::~GUICheck()
GUICheck::Process()
GUICheck::Render()
typeinfo for GUICheck
vtable for GUICheck
GUILabel::GUILabel(GUIStruct*, RwV2D*, char const*, float, RwRGBA*, int)
GUILabel::~GUILabel()
GUILabel::SetText(char const*)
GUILabel::Render()
typeinfo for GUILabel
vtable for GUILabel

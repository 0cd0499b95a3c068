# Names the game build's Brisel.fp exports, one a line, as llvm-undname
# demangles their Microsoft-decorated form: exactly the toolkit's API, each
# marked for export in its header, with its calling convention and access,
# so that a changed decoration (a mod would no longer link) shows here.
# Nothing of common/ (the draw-queue writers, the host table) belongs here.
#
# An exported polymorphic class exports its vftable: objects a mod creates
# through our constructors point at it. Type descriptors are not exported in
# this ABI: every module has its own, and dynamic_cast compares their names.
bool __cdecl AreCoordsInRect(float, float, float, float, float, float)
bool __cdecl IsKeyDown(int)
bool __cdecl IsMouseJustPressed(void)
char * __cdecl FloatToString(float)
double __cdecl RoundFloat(double)
float *MouseSensitivity
float __cdecl FromScreenX(float)
float __cdecl HeightToWidth(float)
float __cdecl ToScreenX(float)
float __cdecl ToScreenY(float)
int __cdecl DrawString(char const *, struct GUIFont *, float, float, float, unsigned char, unsigned char, unsigned char, unsigned char, int)
int __cdecl GetTextWidth(struct GUIFont *, char const *)
int __cdecl LoadTxdSlot(char const *, char const *)
struct CMouseState *MouseState
struct CMouseState *PrevMouseState
struct GUIFont * __cdecl LoadFont(char const *)
unsigned char __cdecl GetPressedNumKey(void)
void __cdecl DrawFilledRect(float, float, float, float, unsigned char, unsigned char, unsigned char, unsigned char)
void __cdecl DrawGlyph(unsigned char, struct GUIFont *, float, float, float, unsigned char, unsigned char, unsigned char, unsigned char)
void __cdecl DrawTexturedRect(struct HostTexture *, float, float, float, float, float, float, float, float)
void __cdecl ReadFontMetrics(struct GUIFontMetrics *, char const *)
void __cdecl UnloadFont(struct GUIFont *)
const GUIElement::`vftable'
public: __thiscall GUIElement::GUIElement(void)
public: class GUIElement * __thiscall GUIElement::GetLastElement(void)
public: static void * __cdecl GUIElement::operator new(unsigned int)
public: static void __cdecl GUIElement::operator delete(void *)
public: virtual __thiscall GUIElement::~GUIElement(void)
public: virtual void __thiscall GUIElement::Process(void)
public: virtual void __thiscall GUIElement::Render(void)
public: void __thiscall GUIElement::SetRenderState(bool)
const GUIWindow::`vftable'
public: __thiscall GUIWindow::GUIWindow(struct GUIStruct *, struct RwV2D *, struct RwV2D *, unsigned char const *, int)
public: virtual __thiscall GUIWindow::~GUIWindow(void)
public: virtual void __thiscall GUIWindow::Process(void)
public: virtual void __thiscall GUIWindow::Render(void)
public: void __thiscall GUIWindow::AddElement(class GUIElement *)
public: __thiscall GUIMouse::GUIMouse(struct GUIStruct *)
public: __thiscall GUIMouse::GUIMouse(void)
public: class GUIMouse & __thiscall GUIMouse::operator=(class GUIMouse &&)
public: class GUIMouse & __thiscall GUIMouse::operator=(class GUIMouse const &)
public: void __thiscall GUIMouse::Process(void)
public: void __thiscall GUIMouse::Render(void)
public: void __thiscall GUIMouse::Reset(struct GUIStruct *)
public: void __thiscall GUIMouse::SetTexture(int)
const GUIButton::`vftable'
public: __thiscall GUIButton::GUIButton(struct GUIStruct *, float, float, float, float, char const *, float, char const *, float, void *, void (__cdecl *)(class GUIButton *, void *))
public: virtual __thiscall GUIButton::~GUIButton(void)
public: virtual void __thiscall GUIButton::Process(void)
public: virtual void __thiscall GUIButton::Render(void)
public: void __thiscall GUIButton::SetText(char const *)
const GUITextField::`vftable'
public: __thiscall GUITextField::GUITextField(struct GUIStruct *, float, float, float, float, char const *, int, int)
public: __thiscall GUITextField::GUITextField(struct GUIStruct *, struct RwV2D *, struct RwV2D *, char const *, int, int)
public: bool __thiscall GUITextField::IsEmpty(void)
public: char * __thiscall GUITextField::GetText(char *)
public: char * __thiscall GUITextField::GetText(void)
public: char * __thiscall GUITextField::SetText(char const *)
public: float __thiscall GUITextField::GetFloat(void)
public: virtual __thiscall GUITextField::~GUITextField(void)
public: virtual void __thiscall GUITextField::Process(void)
public: virtual void __thiscall GUITextField::Render(void)
public: void __thiscall GUITextField::AddSymbol(char)
public: void __thiscall GUITextField::ProcessIntInput(void)
public: void __thiscall GUITextField::ProcessTextInput(void)
public: void __thiscall GUITextField::RemoveSymbol(void)
const GUISlider::`vftable'
public: __thiscall GUISlider::GUISlider(struct GUIStruct *, char const *, float, float, float, float, float, float *)
public: virtual __thiscall GUISlider::~GUISlider(void)
public: virtual void __thiscall GUISlider::Process(void)
public: virtual void __thiscall GUISlider::Render(void)
public: void __thiscall GUISlider::SetValue(float)
const GUIList::`vftable'
public: __thiscall GUIList::GUIList(struct GUIStruct *, struct RwV2D *, float, float, float, char const *const *, int)
public: static int const GUIList::kMaxRows
public: virtual __thiscall GUIList::~GUIList(void)
public: virtual void __thiscall GUIList::Process(void)
public: virtual void __thiscall GUIList::Render(void)
public: void __thiscall GUIList::AddRow(char const *)
public: void __thiscall GUIList::RemoveRow(int)
public: void __thiscall GUIList::Reset(void)
const GUICheck::`vftable'
public: __thiscall GUICheck::GUICheck(struct GUIStruct *, struct RwV2D *, float, bool, char const *, float, int)
public: virtual __thiscall GUICheck::~GUICheck(void)
public: virtual void __thiscall GUICheck::Process(void)
public: virtual void __thiscall GUICheck::Render(void)
const GUILabel::`vftable'
public: __thiscall GUILabel::GUILabel(struct GUIStruct *, struct RwV2D *, char const *, float, struct RwRGBA *, int)
public: virtual __thiscall GUILabel::~GUILabel(void)
public: virtual void __thiscall GUILabel::Render(void)
public: void __thiscall GUILabel::SetText(char const *)

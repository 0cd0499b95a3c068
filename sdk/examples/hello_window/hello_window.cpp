// hello_window: the smallest mod that uses Brisel. Built as hello_window.asi,
// it registers a frame callback with the hook library and, each frame, drives
// a window of its own that can be dragged by its title bar, with a button, a
// slider and a check box, and draws the cursor over it.
//
// The atlas and the named textures come from the game's texture dictionary
// MODELS\pelorix.txd; the font is px_font (DATA\FONTS\px_font.DAT and .TXD).
#include <windows.h>

#include <brisel/brisel.h>

// The hook library's one export: id 1 calls `callback` once per frame.
extern "C" void AddHook(int hookId, void (*callback)());

namespace {

// The game's texture dictionary functions, at their fixed addresses.
using TxdGet = HostTxd*(__cdecl*)(int slot);
using TextureFind = HostTexture*(__cdecl*)(HostTxd* txd, const char* name);
const TxdGet GameTxdGet = reinterpret_cast<TxdGet>(0x408340);
const TextureFind GameTextureFind = reinterpret_cast<TextureFind>(0x7F39F0);

GUIStruct gui;
GUIMouse cursor;  // a cursor of our own, moved by the game's mouse
GUIWindow* window = nullptr;
GUIButton* button = nullptr;
GUICheck* check = nullptr;
float level = 0.5f;  // kept equal to the slider's value by the slider
int presses = 0;

void OnPress(GUIButton*, void*) { ++presses; }

void Build() {
    gui.txd = GameTxdGet(LoadTxdSlot("Pelorix", "MODELS\\pelorix.txd"));
    gui.texture = GameTextureFind(gui.txd, "gui");
    gui.font = LoadFont("px_font");
    gui.mouse = &cursor;
    cursor.Reset(&gui);

    RwV2D position{80, 120}, size{300, 220};
    window = new GUIWindow(&gui, &position, &size, reinterpret_cast<const unsigned char*>("Hello, Brisel"), 1);
    // Inside a window, positions are offsets from its client area's top-left.
    button = new GUIButton(&gui, 150, 40, 30, 80, "Press me", 20, nullptr, 0, nullptr, OnPress);
    GUISlider* slider = new GUISlider(&gui, "Level", 20, 150, 110, 0, 1, &level);
    RwV2D checkPosition{60, 180};
    check = new GUICheck(&gui, &checkPosition, 25, true, "Shown", 20, 2);
    window->AddElement(button);
    window->AddElement(slider);
    window->AddElement(check);
}

void OnFrame() {
    if (window == nullptr) Build();
    cursor.Process();
    window->Process();
    window->Render();
    cursor.Render();
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) AddHook(1, OnFrame);
    return TRUE;
}

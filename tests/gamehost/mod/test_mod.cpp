// A mod of another author, as the emulator's tests load it beside the
// plug-in: compiled in the Microsoft ABI against brisel.h, it drives a window
// of Brisel's from its own frame hook (at the game thread's x87 mode) with an
// element of its own class beside Brisel's widgets, tells the elements apart
// with dynamic_cast, and creates and deletes a widget with new and delete.
// What it saw is in ModReport for the test to read.
#include <windows.h>

#include <brisel/brisel.h>

#include "common/host_addresses.h"
#include "plugin/core/hook_library.h"

namespace {

using TxdGet = HostTxd*(__cdecl*)(int slot);
using TextureFind = HostTexture*(__cdecl*)(HostTxd* txd, const char* name);

// A square whose colour says how often the window processed it.
class Swatch : public GUIElement {
public:
    Swatch(GUIStruct* context, float atX, float atY) {
        gui = context;
        x = atX;
        y = atY;
        renderState = 1;
        processState = 1;
    }
    void Process() override { ++processed; }
    void Render() override {
        // The window processes every element before it renders any.
        if (processed == rendered + 1) ++renderedAfterProcess;
        ++rendered;
        const float left = ToScreenX(x), top = ToScreenY(y), side = ToScreenY(kSide);
        const uint8_t green = processed % 2 == 0 ? 200 : 60;
        DrawFilledRect(left, top, left + side, top + side, 230, green, 40, 255);
        DrawString("mine", gui->font, x + HeightToWidth(kSide) + HeightToWidth(10), y + kSide / 2, 20, 255, 255, 255,
                   255, 0);
    }
    int processed = 0, rendered = 0, renderedAfterProcess = 0;

private:
    static constexpr float kSide = 40;
};

GUIStruct gGui;
GUIMouse gCursor;  // constructed by Brisel's exported constructor at load
GUIWindow* gWindow = nullptr;
Swatch* gSwatch = nullptr;
float gLevel = 3;

}  // namespace

// What the mod saw: frames run, then what dynamic_cast found among the
// window's elements (buttons, sliders, swatches, and casts that must fail),
// whether a deleted widget's text was freed inside Brisel, and how often the
// swatch was processed, rendered, and rendered after its Process of the frame.
struct ModReport {
    int frames;
    int buttons;
    int sliders;
    int swatches;
    int wrongCasts;
    int deleted;
    int processed;
    int rendered;
    int renderedAfterProcess;
};
extern "C" __declspec(dllexport) ModReport TestModReport = {};

namespace {

void Build() {
    constexpr HostAddresses kHost{};
    gGui.txd = reinterpret_cast<TxdGet>(kHost.HostTxdGet)(LoadTxdSlot("Pelorix", "MODELS\\pelorix.txd"));
    gGui.texture = reinterpret_cast<TextureFind>(kHost.HostTextureFind)(gGui.txd, "gui");
    gGui.font = LoadFont("px_font");
    gGui.mouse = &gCursor;
    gCursor.Reset(&gGui);

    RwV2D position{100, 150}, size{320, 260};
    gWindow = new GUIWindow(&gGui, &position, &size, reinterpret_cast<const unsigned char*>("Test mod"), 1);
    gSwatch = new Swatch(&gGui, 20, 30);
    gWindow->AddElement(gSwatch);
    gWindow->AddElement(new GUIButton(&gGui, 200, 50, 30, 60, "Button", 20, nullptr, 0, nullptr, nullptr));
    gWindow->AddElement(new GUISlider(&gGui, "Level", 20, 160, 130, 0, 10, &gLevel));
    RwV2D checkPosition{40, 210};
    gWindow->AddElement(new GUICheck(&gGui, &checkPosition, 25, true, "Checked", 20, 2));

    // A widget made and destroyed here: its text is allocated and freed by
    // Brisel's heap through GUIElement's operator new and delete.
    RwRGBA white{255, 255, 255, 255};
    RwV2D labelPosition{0, 0};
    GUIElement* label = new GUILabel(&gGui, &labelPosition, "gone", 20, &white, 0);
    const bool isLabel = dynamic_cast<GUILabel*>(label) != nullptr;
    delete label;
    TestModReport.deleted = isLabel ? 1 : 0;

    for (GUIElement* e = gWindow->firstElement; e != nullptr; e = e->next) {
        if (dynamic_cast<GUIButton*>(e) != nullptr) ++TestModReport.buttons;
        if (dynamic_cast<GUISlider*>(e) != nullptr) ++TestModReport.sliders;
        if (dynamic_cast<Swatch*>(e) != nullptr) ++TestModReport.swatches;
        if (dynamic_cast<GUIWindow*>(e) != nullptr || dynamic_cast<GUITextField*>(e) != nullptr)
            ++TestModReport.wrongCasts;
    }
}

void OnFrame() {
    if (gWindow == nullptr) Build();
    gCursor.Process();
    // By name, through the exports: the slots Brisel's window then calls the
    // swatch through are the only vtable order at stake.
    gWindow->GUIWindow::Process();
    gWindow->GUIWindow::Render();
    gCursor.Render();
    ++TestModReport.frames;
    TestModReport.processed = gSwatch->processed;
    TestModReport.rendered = gSwatch->rendered;
    TestModReport.renderedAfterProcess = gSwatch->renderedAfterProcess;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) AddHook(1, OnFrame);
    return TRUE;
}

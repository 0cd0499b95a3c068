// Building the views: the toolkit context, the two animation windows and the
// settings window's widgets, at their places in layout units.
#include <initializer_list>

#include "animation/playback.h"
#include "camera/camera_state.h"
#include "common/host_table.h"
#include "panels/logo_image.h"
#include "panels/panels.h"
#include "path/path_window.h"
#include "settings/settings.h"

namespace {

constexpr const char* kTxdSlotName = "Pelorix";
constexpr const char* kTxdPath = "MODELS\\pelorix.txd";
constexpr const char* kAtlasName = "gui";
constexpr const char* kFontName = "px_font";

constexpr float kTextSize = 25;
constexpr int kTitleCentred = 1;

// ---------------------------------------------------------------------------
// The animation windows
// ---------------------------------------------------------------------------

constexpr float kWindowButtonHeight = 30;
constexpr float kWindowButtonWidth = 50;

// A button inside one of the animation windows, placed relative to that window. It has no
// callback: the window code polls its clicked flag after Process. The constructor takes height
// before width, the reverse of the size given to NewWindow.
GUIButton* NewWindowButton(const char* text, float x, float y) {
    return new GUIButton(&gPanels.gui, x, y, kWindowButtonHeight, kWindowButtonWidth, text, kTextSize, nullptr, 0,
                         nullptr, nullptr);
}

GUIWindow* NewWindow(float x, float y, float width, float height, const char* title) {
    RwV2D position{x, y};
    RwV2D size{width, height};
    return new GUIWindow(&gPanels.gui, &position, &size, reinterpret_cast<const unsigned char*>(title),
                         kTitleCentred);
}

// One window serves both the file list and the track list, so its three buttons share a row: Open
// sits alone at 125, while Load and Back stand 45 to either side of it, at 80 and 170.
void BuildLoadWindow() {
    PanelState& p = gPanels;
    // 700, 600 has to equal kWideStartX and kWideStartY in the animation window code. PlaceWindow
    // moves a window only from a known start position, so with other numbers here it would take
    // the window for one the user had moved.
    p.loadWindow = NewWindow(700, 600, 250, 300, "Load Animation");
    RwV2D listPosition{125, 110};
    p.fileList = new GUIList(&p.gui, &listPosition, 180, 10, 20, nullptr, 0);
    p.loadWindow->AddElement(p.fileList);
    FillFileList(p.fileList);
    p.openButton = NewWindowButton("Open", 125, 240);
    p.loadButton = NewWindowButton("Load", 80, 240);
    p.loadBackButton = NewWindowButton("Back", 170, 240);
    p.loadWindow->AddElement(p.openButton);
    p.loadWindow->AddElement(p.loadButton);
    p.loadWindow->AddElement(p.loadBackButton);
    // The window opens on the file list, where only Open applies; ShowTrackButtons swaps the
    // buttons when a file is opened.
    p.loadButton->renderState = 0;
    p.loadBackButton->renderState = 0;
}

// Built hidden. LoadSelectedTrack shows it in place of the load window, and its start position is
// tied to PlaceWindow's constants in the same way.
void BuildControlWindow() {
    PanelState& p = gPanels;
    p.controlWindow = NewWindow(700, 600, 290, 200, "Animation Control");
    p.playButton = NewWindowButton("Play", 80, 40);
    p.stopButton = NewWindowButton("Stop", 210, 40);
    p.controlBackButton = NewWindowButton("Back", 145, 160);
    // Bound to a playback's progress once "Load" starts one.
    p.progressSlider = new GUISlider(&p.gui, "Progress", kTextSize, 145, 100, 0, 1, nullptr);
    p.controlWindow->AddElement(p.playButton);
    p.controlWindow->AddElement(p.stopButton);
    p.controlWindow->AddElement(p.controlBackButton);
    p.controlWindow->AddElement(p.progressSlider);
    p.controlWindow->renderState = 0;
    p.controlWindow->processState = 1;
}

// ---------------------------------------------------------------------------
// The settings window
// ---------------------------------------------------------------------------

constexpr float kSettingsButtonHeight = 30;
constexpr float kSettingsButtonWidth = 55;
constexpr float kDefaultsButtonWidth = 65;
constexpr float kDefaultsTextSize = 21;

// One row per key button, and the row index is also the index into gPanels.buttons. The field is a
// pointer to member, so the same row serves to build the button and later to refresh its legend in
// ShowSettingsInWidgets.
struct KeyBindingPlace {
    const char* caption;
    float x, y;
    KeyCode Settings::*field;
};

// In processing order.
const KeyBindingPlace kKeyBindings[kKeyBindingButtonCount] = {
    {"Forward", 600, 100, &Settings::Forward},      {"Backward", 600, 250, &Settings::Backward},
    {"Left", 500, 175, &Settings::Left},            {"Right", 700, 175, &Settings::Right},
    {"Up", 850, 110, &Settings::Up},                {"Down", 850, 240, &Settings::Down},
    {"GUI", 400, 100, &Settings::GUI},              {"Mouse X+", 500, 525, &Settings::MouseXPlus},
    {"Mouse X-", 300, 525, &Settings::MouseXMinus}, {"Mouse Y+", 400, 450, &Settings::MouseYPlus},
    {"Mouse Y-", 400, 600, &Settings::MouseYMinus}, {"Zoom+", 900, 450, &Settings::ZoomPlus},
    {"ZoomReset", 900, 525, &Settings::ZoomReset},  {"Zoom-", 900, 600, &Settings::ZoomMinus},
};

// One row per slider, indexed like gPanels.sliders. bound is the live float the slider works on: a
// setting, except for the roll, which is a camera angle.
struct SliderPlace {
    const char* caption;
    float x, y, min, max;
    float* bound;
};

// In processing order; "Camera Roll", last here, is made before "Zoom".
const SliderPlace kSliders[kSliderCount] = {
    {"Camera Speed", 130, 80, 0, 50, &gSettings.Move},
    {"Camera Acceleration", 130, 160, 0, 50, &gSettings.Acceleration},
    {"Camera Moving Rotation", 130, 240, 0, 720, &gSettings.Rotation},
    {"Camera Up-Down Speed", 130, 320, 0, 50, &gSettings.UpDown},
    {"Camera Up-Down Acceleration", 130, 400, 0, 50, &gSettings.UpDown_Acceleration},
    {"Mouse Sensitivity", 700, 370, 0, 1, &gSettings.Mouse_Sens},
    {"Rotation Acceleration", 700, 450, 0, 360, &gSettings.Mouse_Acceleration},
    {"Rotation Speed", 700, 525, 0, 360, &gSettings.Mouse_Speed},
    {"Zoom", 130, 560, 1, 150, &gSettings.Zoom},
    {"Jiggle", 130, 640, 0, 10, &gSettings.JiggleIntensity},
    {"Shake", 130, 720, 0, 10, &gSettings.Shake},
    {"Camera Roll", 130, 480, 0, 360, &gCamera.angles[1]},
};

const char* OnOff(bool on) { return on ? "On" : "Off"; }

// Only the key buttons pass userData and a callback; the others leave both null.
GUIButton* NewSettingsButton(const char* text, const char* caption, float x, float y, float width,
                             void* userData = nullptr, GUIButton::Callback callback = nullptr) {
    return new GUIButton(&gPanels.gui, x, y, kSettingsButtonHeight, width, text, kTextSize, caption, kTextSize,
                         userData, callback);
}

GUISlider* NewSlider(const SliderPlace& s) {
    return new GUISlider(&gPanels.gui, s.caption, kTextSize, s.x, s.y, s.min, s.max, s.bound);
}

// These widgets are not added to a window. gPanels holds them directly, and ReleasePanels deletes
// them one by one.
void BuildSettingsWidgets() {
    PanelState& p = gPanels;
    for (int i = 0; i < kKeyBindingButtonCount; ++i) {
        const KeyBindingPlace& k = kKeyBindings[i];
        // The button carries the address of its live setting as the user data for StartKeyBinding.
        KeyCode* field = &(gSettings.*k.field);
        p.buttons[i] = NewSettingsButton(GetKeyLegend(*field), k.caption, k.x, k.y, kSettingsButtonWidth, field,
                                         StartKeyBinding);
    }
    p.buttons[kUseMouseButton] = NewSettingsButton(OnOff(gSettings.UseMouse), "Use Mouse", 500, 370,
                                                   kSettingsButtonWidth);
    p.buttons[kAttachToPedButton] = NewSettingsButton(OnOff(!gCamera.attachedCharacter.IsNull()), "Attach to Ped",
                                                      600, 750, kSettingsButtonWidth);
    p.buttons[kPreviousCharacterButton] = NewSettingsButton("<<", "", 550, 800, kSettingsButtonWidth);
    p.buttons[kNextCharacterButton] = NewSettingsButton(">>", "", 650, 800, kSettingsButtonWidth);
    p.buttons[kDefaultsButton] = NewSettingsButton("Defaults", "", 50, 1000, kDefaultsButtonWidth);
    // At the others' size its text is wider than its bar.
    p.buttons[kDefaultsButton]->textSize = kDefaultsTextSize;

    // The loop stops one short because the last row, the roll, is made inside it just before Zoom.
    // With the twelve rows above the order is 0 to 7, then 11, then 8 to 10. The roll has to stay
    // last: anywhere else it would be made twice and the final row not at all.
    for (int i = 0; i < kSliderCount - 1; ++i) {
        if (i == kZoomSlider) p.sliders[kCameraRollSlider] = NewSlider(kSliders[kCameraRollSlider]);
        p.sliders[i] = NewSlider(kSliders[i]);
    }

    RwV2D checkPosition{800, 800};
    p.attachRotationCheck = new GUICheck(&p.gui, &checkPosition, 25, gSettings.AttachRotation, "Attach Rotation",
                                         kTextSize, 1);
}

}  // namespace

// Runs once, guarded by gDriver.panelsBuilt, since a second run would overwrite the pointers to
// the first set of widgets. LoadSettings has to come before it, because legends, the On/Off texts
// and the check box take their first state from gSettings.
void BuildPanels() {
    PanelState& p = gPanels;
    p.logoTexture = CreateLogoTexture(kLogoImage);

    // The shared context is filled before any widget is made, as each is handed the address of
    // gPanels.gui. The steps depend on one another: the slot gives the dictionary, and the
    // dictionary gives the atlas texture.
    const HostTable& host = Host();
    const int slot = LoadTxdSlot(kTxdSlotName, kTxdPath);
    p.gui.txd = host.HostTxdGet(slot);
    p.gui.texture = host.HostTextureFind(p.gui.txd, kAtlasName);
    p.gui.font = LoadFont(kFontName);
    p.gui.mouse = &gCursor;

    BuildLoadWindow();
    BuildControlWindow();
    gCursor.Reset(&p.gui);
    BuildSettingsWidgets();
    BuildPathWindow();
}

// Brings existing widgets into line with freshly loaded settings after a host reset. On the very
// first frame it is called before BuildPanels and returns at once; the widgets then read the
// settings as they are built. The roll slider is left out because it shows a camera angle, not a
// setting.
void ShowSettingsInWidgets() {
    PanelState& p = gPanels;
    if (p.buttons[0] == nullptr) return;  // not built yet
    for (int i = 0; i < kKeyBindingButtonCount; ++i)
        p.buttons[i]->SetText(GetKeyLegend(gSettings.*kKeyBindings[i].field));
    p.buttons[kUseMouseButton]->SetText(OnOff(gSettings.UseMouse));
    p.attachRotationCheck->checked = gSettings.AttachRotation;
    // A slider writes its value into its setting every frame it is processed,
    // so a setting changed behind its back would be put back unless it moves too.
    for (int i = 0; i < kSliderCount; ++i)
        if (i != kCameraRollSlider) p.sliders[i]->SetValue(*kSliders[i].bound);
    ShowPathKeysInWidgets();
}

void DeleteWindowWithElements(GUIWindow* window) {
    if (window == nullptr) return;
    // A window destroys its elements in place without freeing them: take them
    // out first and delete them whole.
    GUIElement* element = window->firstElement;
    // With the list head cleared, the window's destructor finds no elements to destroy, and the
    // chain lives on in the local pointer.
    window->firstElement = nullptr;
    delete window;
    while (element != nullptr) {
        // Read before the delete, which takes the link away with the element.
        GUIElement* following = element->next;
        delete element;
        element = following;
    }
}

// Takes down the views when the library is unloaded. The playback goes before the animation it was
// created from, and the widgets before the font they draw with.
void ReleasePanels() {
    PanelState& p = gPanels;
    delete gPlayback;
    gPlayback = nullptr;
    FreeAnimation(p.animation);
    // This also deletes the lists, buttons and progress slider added to the two windows, so they
    // must not be deleted again through their own pointers in gPanels.
    for (GUIWindow* window : {p.loadWindow, p.controlWindow}) DeleteWindowWithElements(window);
    for (GUIButton* button : p.buttons) delete button;
    for (GUISlider* slider : p.sliders) delete slider;
    delete p.attachRotationCheck;
    ReleasePathWindow();
    if (p.gui.font != nullptr) UnloadFont(p.gui.font);
    // Clears the pointers just freed, so the "not built yet" tests elsewhere hold again.
    p = {};
}

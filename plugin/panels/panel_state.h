// The plug-in's views: the settings window, the key-binding prompt and the two
// animation windows. Built once per process, processed and drawn every frame
// of free-camera mode, never destroyed.
#pragma once

#include <brisel/brisel.h>

#include "animation/animation.h"
#include "settings/keys.h"

inline constexpr int kSliderCount = 12;
inline constexpr int kButtonCount = 19;
inline constexpr int kKeyBindingButtonCount = 14;

// The settings window's buttons, in their processing order: the 14 key-binding
// buttons first, then these.
enum SettingsButton {
    kUseMouseButton = 14,
    kAttachToPedButton = 15,
    kPreviousCharacterButton = 16,
    kNextCharacterButton = 17,
    kDefaultsButton = 18,
};

// The settings window's sliders, in their processing order.
enum SettingsSlider {
    kZoomSlider = 8,
    kCameraRollSlider = 11,
};

// The animation windows' states.
enum AnimationWindowsState {
    kAnimStateNone = 0,  // before the first host reset
    kAnimStateFiles = 1,
    kAnimStateTracks = 2,
    kAnimStateControl = 3,
};

struct LeftButtonGate {
    uint32_t lastFrame;  // the driver's frame count when the view last took input
    bool closed;         // the left button is hidden from the view
};

struct PanelState {
    GUIStruct gui;                    // handed to every widget
    GUISlider* sliders[kSliderCount];
    GUIButton* buttons[kButtonCount];
    int32_t animState;                // AnimationWindowsState
    Animation* animation;             // opened from the file list, owned; or null
    GUIWindow* loadWindow;            // "Load Animation"
    GUIList* fileList;                // files, then the tracks of the opened file
    GUIButton* openButton;
    GUIButton* loadBackButton;
    GUIButton* loadButton;
    GUIWindow* controlWindow;         // "Animation Control"
    GUIButton* playButton;            // reads "Play" or "Pause"
    GUIButton* stopButton;
    GUISlider* progressSlider;        // bound to the current playback's progress
    GUIButton* controlBackButton;
    HostTexture* logoTexture;
    bool promptActive;                // the key-binding prompt is open
    KeyCode* promptTarget;            // the binding being changed
    GUIButton* promptButton;          // and its button
    GUICheck* attachRotationCheck;
    bool settingsShown;
    bool animationShown;
    bool animGuiLatch;                // AnimGUI seen held
    // The prompt takes a key only once every key and button was up in a frame
    // it ran, since it opened or showed again: a key held when it appears (the
    // one that showed it, Alt of Alt + C) is not a choice.
    bool promptArmed;
    uint32_t promptLastFrame;         // the driver's frame count when it last ran
    KeyCode promptTaken;              // the key taken, still held: the prompt closes on its release
    // A view's widgets see only presses of the left button that began while
    // they were shown: one that began before (the click that showed them, a
    // button held in the game) or that the prompt took is hidden from them
    // until the frame it is released in, that one included.
    LeftButtonGate settingsGate;      // the settings window's widgets
    LeftButtonGate animationGate;     // the animation windows
    // The "Camera Path" window (plugin/path/path_window.h), shown with PathGUI.
    bool pathShown;
    LeftButtonGate pathGate;
    bool promptFromPath;              // the open prompt is the path window's: it shows over that window
};

extern PanelState gPanels;

// The plug-in's one cursor, built with the toolkit's argument-less constructor
// when the plug-in is loaded.
extern GUIMouse gCursor;

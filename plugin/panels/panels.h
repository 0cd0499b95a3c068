// Building the views once, and running them every frame of free-camera mode.
#pragma once

#include <brisel/brisel.h>

#include "panels/panel_state.h"

// Builds the toolkit context, the logo, both animation windows and the
// settings window's widgets. Once per process, after the settings are loaded.
void BuildPanels();
// Appends the name of every animation file in the game's animation folder.
void FillFileList(GUIList* list);
// The same for the files there whose names end in `extension` (".pxr"),
// lower case; a full list takes no more.
void FillFolderList(GUIList* list, const char* extension);
// The host texture of a BMP file image held in memory; null when the host
// cannot read it.
HostTexture* CreateLogoTexture(const unsigned char* image);

// Brings every widget that shows a setting to the value it has now: binding
// texts, "Use Mouse", the check box and the sliders of the settings. Does
// nothing before the panels are built.
void ShowSettingsInWidgets();
// Puts the animation windows in their first state: no playback, no animation,
// the file list read afresh.
void ShowFileList();
// Puts the animation windows, and the path window beside them, where they
// suit the screen's shape, unless the user moved them. At every host reset,
// when the game may change resolution.
void PlaceAnimationWindows();

// Deletes a window and every element added to it. Null is allowed.
void DeleteWindowWithElements(GUIWindow* window);

// Destroys the views, the open animation and the playback, and the path
// window with the path, the take and their playback. The game never
// does: its plug-in stays loaded to the end. On the simulated host a library
// that is unloaded, and a test that ends, call it so that a leak check sees
// only real leaks.
void ReleasePanels();

// Once per frame of free-camera mode, after the pose went to the host.
void ProcessPanels();
// A value field of a shown slider is open and takes the keyboard.
bool IsTypingInPanels();
// Step 3 of it: the animation windows in their state, processed and drawn.
void ProcessAnimationWindows();

// The key-binding buttons' click callback: opens the prompt for their key.
void StartKeyBinding(GUIButton* button, void* userData);
// The open prompt's input, first thing in a frame of free-camera mode: takes
// the first key held and holds it back from every other use.
void UpdateKeyBindingPrompt();
// One frame of the open prompt on the screen: the shade and its two lines.
void RunKeyBindingPrompt();
// The settings window's key is pressed and not yet seen: this frame's panels
// show or hide the window.
bool IsSettingsKeyJustPressed();
// The left button is up for every view's widgets until it has been released:
// the prompt took it.
void HideLeftButtonFromViews();

// The whole screen darkened.
void DrawScreenShade();
// A line of text in the glyph texture, measured with the host's standard-font
// widths. Layout units; alignment 0 left, 1 centred, 2 right.
void DrawPromptText(const char* text, HostTexture* glyphs, float x, float y, float size, uint8_t r, uint8_t g,
                    uint8_t b, uint8_t a, int alignment);

// The windows' state as the rest of the plug-in sees it. The panels themselves
// fill in the rest when they are built.
#pragma once

#include <brisel/brisel.h>

struct PanelState {
    bool settingsShown;         // the settings window is visible
    int animationWindowState;   // which animation window is up; 1 is the first
};

extern PanelState gPanels;

// The plug-in's one cursor, built with the toolkit's argument-less constructor
// when the plug-in is loaded.
extern GUIMouse gCursor;

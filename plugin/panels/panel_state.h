// The windows' state as the rest of the plug-in sees it. The panels themselves
// fill in the rest when they are built.
#pragma once

struct PanelState {
    bool settingsShown;         // the settings window is visible
    int animationWindowState;   // which animation window is up; 1 is the first
};

extern PanelState gPanels;

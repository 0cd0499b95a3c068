// The "Camera Path" window: the node list and its buttons, playback, the
// take, the options that shape the path, its keys, and saving and opening.
// Built once with the other views, shown and hidden with its own key.
#pragma once

#include <brisel/brisel.h>

#include <cstdint>

#include "path/path_drawing.h"

inline constexpr int kPathKeyCount = 3;  // PathGUI, PathNode, PathRecord
inline constexpr int kPathCaptionSize = 40;

struct PathWindow {
    GUIWindow* window;
    GUIList* list;  // the nodes, or the files to open
    // Under the list: the nodes' buttons, or the files' two.
    GUIButton *add, *insert, *update, *remove, *up, *down, *goTo, *clear;
    GUIButton *openFile, *back;
    // Playback and the take.
    GUIButton *play, *stop, *record;
    GUICheck* loop;
    GUISlider *time, *countdown;
    GUICheck* useTake;
    GUISlider *trimStart, *trimEnd;
    // The options.
    GUIButton* timing;
    GUISlider *each, *total, *nodeSeconds, *hold, *easeIn, *easeOut;
    GUICheck *smooth, *shortTurns, *level;
    GUIButton* keys[kPathKeyCount];
    // Files.
    GUITextField* name;
    GUIButton *save, *open;

    // What the window shows: the rows are made again only when these change.
    bool filesShown;
    int pageStart;            // the node in the list's first row: a list holds 100 rows
    uint32_t rowsRevision;    // the path's revision the rows show, + 1 (0: none yet)
    int rowsSelected;         // the list's selection as last set
    int shownSelection;       // the selected node as the list last showed it
    // The sliders' values as last shown: a slider that moved off it was moved by the user.
    float shownEach, shownTotal, shownNodeSeconds, shownHold, shownEaseIn, shownEaseOut, shownTime,
        shownTrimStart, shownTrimEnd;
    int shownNode;            // the node the node sliders show
    uint32_t shownTakeRevision;
    bool clearAsked;          // "Clear" pressed once; the next press clears
    bool replaceAsked;        // "Save" found the file there; the next press replaces it
    uint32_t askedRevision;   // the path's revision when it asked
    bool offeredName;         // a free name was put in the name field
    float placedX, placedY;   // where the window was put for the screen's shape
    PathCurve curve;          // the path's curve made ready for drawing, after each edit
    uint32_t curveRevision;   // the path's revision it was made from, + 1 (0: none yet)
    char nodeSecondsCaption[kPathCaptionSize];
    char holdCaption[kPathCaptionSize];
};

extern PathWindow gPathWindow;

// Builds the window and its widgets (hidden). Once, with the other views.
void BuildPathWindow();
// Puts the window where it overlaps neither animation window on this
// screen's shape, unless the user moved it.
void PlacePathWindow();
// Destroys the window and forgets the path, the take and their playback.
void ReleasePathWindow();

// One frame of the shown window: input, edits, then drawing (or the
// key-binding prompt it opened).
void ProcessPathWindow();
// A text or value field of the shown window takes the keyboard.
bool IsTypingInPathWindow();
// The path drawn over the world while the window is shown and nothing plays;
// first of the views, so that every window lies over it.
void DrawPathOverWorld();
// The seconds left before a playback starts, large in the middle of the screen.
void DrawPathCountdown();

// The window's parts, one file each.
void ShowPathKeysInWidgets();   // the binding buttons' texts from the settings
void UpdatePathKeys();          // PathGUI, PathNode and PathRecord, first of the views each frame
bool IsPathKeyJustPressed();    // PathGUI pressed and not yet seen: this frame's views show or hide the window
void StartPathKeyBinding(GUIButton* button, void* userData);
void ForgetPathKeyPresses();    // a fresh load's latches
void RefreshNodeList();         // the rows, after an edit or a page change
void TakeListSelection();       // the row the user picked, after the list's Process
void ApplyNodeButtons();
void ShowOptionsInWidgets();    // before the widgets' Process
void ApplyOptionWidgets();      // after it
void ShowPlaybackInWidgets();
void ApplyPlaybackWidgets();
void ShowFileWidgets();
void ApplyFileWidgets();

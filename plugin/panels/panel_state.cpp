/*
 * Holds the views' shared state and cursor.
 */
#include "panels/panel_state.h"

// Starts zeroed; a null buttons[0] means not built.
PanelState gPanels;
GUIMouse gCursor;

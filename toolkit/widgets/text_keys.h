// The keyboard as the text field types it: polled key states, no character
// messages.
#pragma once

// The character of the first held key, scanning space, keypad digits, top-row
// digits, letters and the punctuation keys in that order; 0 when none is held.
// Shift and Caps Lock apply as on the United States layout, whatever layout is active.
unsigned char GetPressedTextKey();

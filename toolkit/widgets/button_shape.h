// The button's bar with rounded ends, which the slider's knob shares.
#pragma once

#include "toolkit/core/quad.h"

// Each end cap is drawn 42 : 106 as wide as high, its piece's proportions in the atlas.
inline constexpr float kCapPerHeight = 0.39622f;

// Queues into queue the left cap, the middle and the right cap of a bar
// centred at (X, Y), h high with a middle piece w wide; pixels.
void DrawButtonShape(DrawQueueRoot& queue, HostTexture* atlas, float X, float Y, float w, float h,
                     QuadColour colour);

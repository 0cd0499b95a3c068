// How much of a line of text fits a width: rows of a list are cut to its box.
#pragma once

#include <cstddef>

#include "brisel/brisel.h"

// The number of leading characters of text whose advances, at a text size of
// sizePx pixels, add up to no more than maxWidthPx pixels.
size_t FittingLength(const GUIFont& font, const char* text, float sizePx, double maxWidthPx);

// The pixels text advances at a text size of sizePx pixels.
double TextWidthPixels(GUIFont& font, const char* text, float sizePx);

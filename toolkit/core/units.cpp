// Layout units to pixels and back. Each conversion is computed in extended
// precision and rounded to float once, so that a product of a float and a
// screen size loses nothing before that one rounding.
#include "brisel/brisel.h"
#include "toolkit/core/screen.h"

namespace {

Screen ScreenNow() { return ScreenOf(Host()); }

}  // namespace

float ToScreenX(float x) { return PixelsX(ScreenNow(), x); }

float ToScreenY(float y) { return PixelsY(ScreenNow(), y); }

float FromScreenX(float px) { return static_cast<float>(px * kLayoutSpan / ScreenNow().width); }

float HeightToWidth(float length) { return WidthUnits(ScreenNow(), length); }

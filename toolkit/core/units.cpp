// Layout units to pixels and back. Each conversion rounds to float once, from
// an exact product (screen.h) or a quotient in extended precision.
#include "brisel/brisel.h"
#include "toolkit/core/screen.h"

namespace {

Screen ScreenNow() { return ScreenOf(Host()); }

}  // namespace

float ToScreenX(float x) { return PixelsX(ScreenNow(), x); }

float ToScreenY(float y) { return PixelsY(ScreenNow(), y); }

float FromScreenX(float px) {
    return static_cast<float>(px * kLayoutSpan / static_cast<long double>(ScreenNow().width));
}

float HeightToWidth(float length) { return WidthUnits(ScreenNow(), length); }

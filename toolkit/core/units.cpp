// Layout units to pixels and back. Each conversion rounds to float once, from
// an exact product (screen.h) or a quotient in extended precision.
#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/screen.h"

namespace {

Screen ScreenNow() { return ScreenOf(Host()); }

}  // namespace

PX_OUTSIDE_SCOPE float PixelX(float x) { return PixelsX(ScreenNow(), x); }

PX_OUTSIDE_SCOPE float PixelY(float y) { return PixelsY(ScreenNow(), y); }

PX_OUTSIDE_SCOPE float LayoutX(float px) { return static_cast<float>(px * kLayoutSpan / static_cast<long double>(ScreenNow().width)); }

PX_OUTSIDE_SCOPE float WidthOf(float length) { return WidthUnits(ScreenNow(), length); }

float ToScreenX(float x) {
    const FpuModeScope ownMode;
    return PixelX(x);
}

float ToScreenY(float y) {
    const FpuModeScope ownMode;
    return PixelY(y);
}

float FromScreenX(float px) {
    const FpuModeScope ownMode;
    return LayoutX(px);
}

float HeightToWidth(float length) {
    const FpuModeScope ownMode;
    return WidthOf(length);
}

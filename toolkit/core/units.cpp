// Layout units to pixels and back. Each conversion rounds to float once, from
// an exact product (screen.h) or a quotient in extended precision.
#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "toolkit/core/screen.h"

namespace {

Screen ScreenNow() { return ScreenOf(Host()); }

}  // namespace

float ToScreenX(float x) {
    const FpuModeScope ownMode;
    return PixelsX(ScreenNow(), x);
}

float ToScreenY(float y) {
    const FpuModeScope ownMode;
    return PixelsY(ScreenNow(), y);
}

float FromScreenX(float px) {
    const FpuModeScope ownMode;
    return static_cast<float>(px * kLayoutSpan / static_cast<long double>(ScreenNow().width));
}

float HeightToWidth(float length) {
    const FpuModeScope ownMode;
    return WidthUnits(ScreenNow(), length);
}

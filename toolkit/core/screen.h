// Layout units to pixels with the screen size read once for a whole drawing
// (a line of text, a widget) instead of once per conversion. The host changes
// its resolution between frames, never while our frame callback runs, and the
// size is read anew for every drawing, so a new resolution still shows from
// the next frame on. The arithmetic is that of ToScreenX and ToScreenY, which
// go through here too.
#pragma once

#include "common/host_table.h"

// The host's screen size, pixels.
struct Screen {
    long double width, height;
};

inline constexpr long double kLayoutSpan = 1024.0L;

// The screen size the host reports now.
inline Screen ScreenOf(const HostTable& host) {
    return Screen{static_cast<long double>(*host.HostScreenWidth), static_cast<long double>(*host.HostScreenHeight)};
}

// Layout x to pixels: computed in extended precision and rounded to float
// once, so that the product of a float and a screen size loses nothing
// before that one rounding.
inline float PixelsX(const Screen& screen, float x) {
    return static_cast<float>(x * (1.0L / kLayoutSpan) * screen.width);
}

// Layout y, or a length in height units, to pixels, the same way.
inline float PixelsY(const Screen& screen, float y) {
    return static_cast<float>(y * (1.0L / kLayoutSpan) * screen.height);
}

// A length in height units as layout x units.
inline float WidthUnits(const Screen& screen, float length) {
    return static_cast<float>(screen.height / screen.width * length);
}

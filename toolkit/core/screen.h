// Layout units to pixels with the screen size read once for a whole drawing
// (a line of text, a widget) instead of once per conversion. The host changes
// its resolution between frames, never while our frame callback runs, and the
// size is read anew for every drawing, so a new resolution still shows from
// the next frame on. ToScreenX, ToScreenY and HeightToWidth go through here too.
#pragma once

#include "common/host_table.h"

// The host's screen size, pixels.
struct Screen {
    int32_t width, height;
};

inline constexpr long double kLayoutSpan = 1024.0L;

// The screen size the host reports now.
inline Screen ScreenOf(const HostTable& host) { return Screen{*host.HostScreenWidth, *host.HostScreenHeight}; }

// Sizes below this many pixels either way multiply a float exactly in double.
inline constexpr int32_t kExactSizeLimit = int32_t{1} << 29;

// v / 1024 * size rounded to float once, the product itself exact so that
// nothing is lost before that one rounding. A float has 24 significant bits
// and a size below 2^29 at most 29, so in double (53 bits) the product is
// exact; larger sizes, which no screen has, take extended precision.
inline float ScaleToPixels(float v, int32_t size) {
    if (size > -kExactSizeLimit && size < kExactSizeLimit)
        return static_cast<float>(static_cast<double>(v) * (1.0 / 1024) * size);
    return static_cast<float>(v * (1.0L / kLayoutSpan) * static_cast<long double>(size));
}

// Layout x to pixels.
inline float PixelsX(const Screen& screen, float x) { return ScaleToPixels(x, screen.width); }

// Layout y, or a length in height units, to pixels.
inline float PixelsY(const Screen& screen, float y) { return ScaleToPixels(y, screen.height); }

// A length in height units as layout x units, the quotient in long double:
// extended precision on Linux, double in the game build (the Microsoft ABI
// has no longer type); both round to the same float, which none of 16
// million lengths over 16 screen sizes told apart.
inline float WidthUnits(const Screen& screen, float length) {
    return static_cast<float>(static_cast<long double>(screen.height) / static_cast<long double>(screen.width) *
                              length);
}

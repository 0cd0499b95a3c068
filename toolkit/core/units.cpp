// Layout units to pixels and back. Each conversion is computed in extended
// precision and rounded to float once, so that a product of a float and a
// screen size loses nothing before that one rounding.
#include "brisel/brisel.h"
#include "common/host_table.h"

namespace {

constexpr long double kLayoutSpan = 1024.0L;

long double ScreenWidth() { return static_cast<long double>(*Host().HostScreenWidth); }
long double ScreenHeight() { return static_cast<long double>(*Host().HostScreenHeight); }

}  // namespace

float ToScreenX(float x) { return static_cast<float>(x * (1.0L / kLayoutSpan) * ScreenWidth()); }

float ToScreenY(float y) { return static_cast<float>(y * (1.0L / kLayoutSpan) * ScreenHeight()); }

float FromScreenX(float px) { return static_cast<float>(px * kLayoutSpan / ScreenWidth()); }

float HeightToWidth(float length) { return static_cast<float>(ScreenHeight() / ScreenWidth() * length); }

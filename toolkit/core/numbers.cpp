// Rounding and printing numbers.
#include <cmath>
#include <cstdio>

#include "brisel/brisel.h"
#include "toolkit/core/shared_text.h"

namespace {

char gSharedText[kSharedTextSize];

}  // namespace

char* SharedText() { return gSharedText; }

double RoundFloat(double x) { return std::floor(x + 0.5); }

char* FloatToString(float f) {
    std::snprintf(gSharedText, kSharedTextSize, "%g", static_cast<double>(f));
    return gSharedText;
}

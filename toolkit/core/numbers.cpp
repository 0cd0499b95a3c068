// Rounding and printing numbers.
#include <cmath>

#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "common/number_text.h"
#include "toolkit/core/shared_text.h"

namespace {

// Static storage: the pointer SharedText hands out stays valid and must not be freed.
char gSharedText[kSharedTextSize];

// Halves go up, towards positive infinity: 2.5 gives 3, -2.5 gives -2.
PX_OUTSIDE_SCOPE double RoundedHalfUp(double x) { return std::floor(x + 0.5); }

}  // namespace

char* SharedText() { return gSharedText; }

double RoundFloat(double x) {
    const FpuModeScope ownMode;
    return RoundedHalfUp(x);
}

char* FloatToString(float f) {
    const FpuModeScope ownMode;
    return WriteFloatG(f, gSharedText, kSharedTextSize);
}

// The toolkit's one text buffer: FloatToString formats into it and the font
// metrics reader reads its lines into it, so a number's text lasts only until
// the next of either.
#pragma once

#include <cstddef>

inline constexpr size_t kSharedTextSize = 512;

char* SharedText();

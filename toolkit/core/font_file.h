// The whole of a font's metrics file, for LoadFont: ReadFontMetrics fills
// only the exported 210-byte block, which has no room for the widths of the
// characters 0xF0 to 0xFF.
#pragma once

#include <cstdint>

#include "brisel/brisel.h"

// Reads the .DAT file at the game directory + relativePath into metrics and,
// when given, the 16 widths of 0xF0..0xFF into highWidths.
void ReadFontFile(GUIFontMetrics& metrics, int8_t* highWidths, const char* relativePath);

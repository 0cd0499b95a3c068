// The text a slider shows for its value.
#pragma once

// value written with "%.2f". Valid until the text of another value takes its
// place in the toolkit's store of recent texts.
const char* ValueText(float value);

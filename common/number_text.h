// Numbers as text, the same in every process. The C runtime's conversions
// follow whatever locale the process has (a module that sets one with a
// decimal comma makes "0.5" read as 0 and our writes come out as "0,5"), and
// runtimes disagree on anything but plain decimals ("inf", "nan", "0x10").
// The game process and its runtime are not ours, so both libraries read and
// write every number of their files and texts here.
#pragma once

#include <cstddef>

// The decimal number that `text` starts with, read as atof reads one and
// rounded to float: leading white space, an optional sign, digits with an
// optional point, an optional exponent; what follows is ignored. A text that
// does not start that way ("inf", "nan", "abc") gives 0, "0x10" its leading 0,
// and so does a number that is not finite as a float ("1e999", "1e39"): one
// hand-edited value must not poison the camera.
float ReadDecimalFloat(const char* text);

// `value` as "%g" writes it in the "C" locale (six significant digits, no
// trailing zeros), and as "%.2f" does. Each writes at most size - 1
// characters and a terminator, as snprintf does, and returns `out`.
char* WriteFloatG(float value, char* out, size_t size);
char* WriteFloatFixed2(float value, char* out, size_t size);
// `value` as "%.*g" writes it with `digits` significant digits (at least one).
char* WriteFloatGDigits(float value, int digits, char* out, size_t size);

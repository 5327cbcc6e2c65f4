// Bounded text: fixed-width copies and the rule for names that become part
// of an output file name. Paths are joined with the library's join_path.
#ifndef KORMA_TEXT_H
#define KORMA_TEXT_H

#include <cstddef>

// Copies src into dst of `size` bytes, always terminated. Returns true when
// src fits whole, false when it had to be cut.
bool copy_text(char *dst, size_t size, const char *src);

// True when text may stand in an output file name: it holds no "/" and is
// not "..".
bool is_name_part(const char *text);

// Writes x into buf (at least 32 bytes, width at most 31) exactly as
// printf's "%*E" does with that width (6 decimals, upper-case exponent of
// at least two digits) and returns the length: a faster form for the long
// columns of window and modulus files.
int format_E(char *buf, double x, int width);

#endif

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

// Writes x into buf (at least 32 bytes) exactly as printf's "%15E" does
// (width 15, 6 decimals, upper-case exponent of at least two digits) and
// returns the length: a faster form for the long sample columns.
int format_E15(char *buf, double x);

#endif

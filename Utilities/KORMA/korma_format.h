// printf's formatting of KORMA's tables and logs, faster: the conversions
// %d, %i, %s, %c, %f, %e and %E (with flags, width and precision) are
// formatted here, every number exactly as printf formats it; any other
// conversion, and any number this cannot place exactly (a rounding tie,
// a magnitude out of its range, nan or inf), is handed to snprintf.
#ifndef KORMA_FORMAT_H
#define KORMA_FORMAT_H

#include <cstdarg>
#include <cstdio>
#include <string>

// Appends the formatted text to *out.
void format_appendv(std::string *out, const char *format, va_list ap);
void format_append(std::string *out, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// fprintf and printf through the formatter above (one fwrite a call).
void format_file(FILE *f, const char *format, ...) __attribute__((format(printf, 2, 3)));
void format_stdout(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif

// The one way a program gives up: its message on standard output, output
// flushed, status -1 (255 to the shell). Tests and fuzz targets that must
// survive a give-up intercept exit, the single way out.
#ifndef QLN_FATAL_H
#define QLN_FATAL_H

// Prints the printf-style message as it stands (callers put their own
// blanks and line ends), flushes standard output and exits with -1.
[[noreturn]] void qln_fatal(const char *format, ...) __attribute__((format(printf, 1, 2)));

// As qln_fatal, but waits for a key after the message (see console.h: no
// wait at end of input or when standard input is not a terminal's).
[[noreturn]] void qln_fatal_after_key(const char *format, ...)
    __attribute__((format(printf, 1, 2)));

#endif

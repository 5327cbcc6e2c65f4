// The one way a program gives up: its message on standard output, output
// flushed, status -1 (255 to the shell).
#ifndef QLN_FATAL_H
#define QLN_FATAL_H

// Prints the printf-style message as it stands (callers put their own
// blanks and line ends), flushes standard output and exits with -1.
[[noreturn]] void qln_fatal(const char *format, ...) __attribute__((format(printf, 1, 2)));

// As qln_fatal, but waits for a key after the message (see console.h: no
// wait at end of input or when standard input is not a terminal's).
[[noreturn]] void qln_fatal_after_key(const char *format, ...)
    __attribute__((format(printf, 1, 2)));

// Sets the routine that both call once the message is out, just before the
// exit (null: none). A hook that does not return (longjmp) takes the
// give-up back: the fuzz targets end one input that way, not the fuzzer.
void qln_set_fatal_hook(void (*hook)());

#endif

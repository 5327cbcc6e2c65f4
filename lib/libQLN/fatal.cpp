#include "fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "console.h"

void qln_fatal(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    vprintf(format, ap);
    va_end(ap);
    fflush(stdout);
    exit(-1);
}

void qln_fatal_after_key(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    vprintf(format, ap);
    va_end(ap);
    console_wait_key();
    fflush(stdout);
    exit(-1);
}

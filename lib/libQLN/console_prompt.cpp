#include "console_prompt.h"

#include <cstdio>
#include <cstring>

#include <stdio_ext.h>
#include <termios.h>
#include <unistd.h>

#include "console.h"

namespace {

// True when the stdio buffer of f already holds a whole line, so that
// reading it will not wait (glibc keeps the unread bytes between these two
// pointers).
bool whole_line_buffered(FILE *f)
{
    const char *p = f->_IO_read_ptr;
    const char *end = f->_IO_read_end;
    return p != nullptr && p < end && memchr(p, '\n', static_cast<size_t>(end - p)) != nullptr;
}

} // namespace

int console_read_answer(char *buf, int size)
{
    static const bool terminal = isatty(STDIN_FILENO) != 0;
    if (terminal) {
        __fpurge(stdin);
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
    if (!whole_line_buffered(stdin))
        fflush(stdout);
    return console_read_line_as_is(buf, size);
}

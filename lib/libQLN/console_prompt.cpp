#include "console_prompt.h"

#include <cstdio>

#include <stdio_ext.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "console.h"
#include "program_start.h"

namespace {

// Whether a read of standard input can wait for whoever writes it: always,
// except from a regular file, whose reads never wait.
bool input_can_wait()
{
    struct stat st;
    return fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode);
}

} // namespace

int console_read_answer(char *buf, int size)
{
    static const bool terminal = isatty(STDIN_FILENO) != 0;
    static const bool can_wait = input_can_wait();
    if (terminal) {
        __fpurge(stdin);
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
    if (can_wait)
        flush_standard_output();
    return console_read_line_as_is(buf, size);
}

#include "console.h"

#include <cstdio>
#include <cstring>

#include <stdio_ext.h>
#include <termios.h>
#include <unistd.h>

#include "program_start.h"

namespace {

// Drops what the user typed ahead, both in the stdio buffer and in the
// terminal's queue. Input that is not a terminal is left alone: it is the
// answer file of a script.
void discard_pending_input()
{
    flush_standard_output();
    if (!isatty(STDIN_FILENO))
        return;
    __fpurge(stdin);
    tcflush(STDIN_FILENO, TCIFLUSH);
}

} // namespace

int console_read_line(char *buf, int size)
{
    if (size <= 0)
        return 0;
    discard_pending_input();
    return console_read_line_as_is(buf, size);
}

int console_read_line_as_is(char *buf, int size)
{
    if (size <= 0)
        return 0;
    buf[0] = '\0';
    if (fgets(buf, size, stdin) == nullptr) {
        buf[0] = '\0';
        return 0;
    }
    size_t len = strlen(buf);
    const bool whole_line = len > 0 && buf[len - 1] == '\n';
    if (!whole_line) {
        int c;
        while ((c = getchar()) != EOF && c != '\n') {
        }
    }
    while (len > 0 && (buf[len - 1] == '\n' || buf[len - 1] == '\r'))
        buf[--len] = '\0';
    return static_cast<int>(len);
}

void console_wait_key()
{
    // Only a person at a terminal can press the key: from a file or a pipe
    // the pause would read an answer meant for a later prompt, or wait for
    // a writer that never comes.
    flush_standard_output();
    if (!isatty(STDIN_FILENO))
        return;
    discard_pending_input();
    (void)getchar();
}

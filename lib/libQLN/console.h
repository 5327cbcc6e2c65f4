// Console waits. Pending input is discarded only when standard input is a
// terminal; end of input counts as an empty answer, so nothing waits when
// standard input is closed or /dev/null. A pause waits only at a terminal.
#ifndef QLN_CONSOLE_H
#define QLN_CONSOLE_H

// Reads one answer of at most size - 1 characters into buf (line end
// removed, the rest of an over-long line discarded). Returns its length;
// 0 for an empty answer or at end of input.
int console_read_line(char *buf, int size);

// The same answer read as it stands: nothing flushed, nothing discarded.
int console_read_line_as_is(char *buf, int size);

// Waits for one character when standard input is a terminal (what was
// typed ahead discarded first); returns at once otherwise, and at end of
// input.
void console_wait_key();

#endif

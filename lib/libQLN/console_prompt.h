// Answers to a prompt asked again and again (yelt's and zandor's
// coordinates): the rules of console_read_line (console.h) at a cost of
// no system call per answer when the answers come from a file or a pipe.
// Whether standard input is a terminal is asked once per run, and the
// prompt is flushed only when the program is about to wait for input.
#ifndef QLN_CONSOLE_PROMPT_H
#define QLN_CONSOLE_PROMPT_H

// Reads one answer of at most size - 1 characters into buf (line end
// removed, the rest of an over-long line discarded). At a terminal what
// was typed ahead is discarded first. Standard output is flushed before
// the read whenever standard input's buffer holds no whole line, so that
// whoever answers, a person or a program at the other end of two pipes,
// sees the prompt before the program waits. Returns the answer's length;
// 0 for an empty answer or at end of input.
int console_read_answer(char *buf, int size);

#endif

// Answers to a prompt asked again and again (yelt's and zandor's
// coordinates): the rules of console_read_line (console.h), with standard
// input's kind asked once per run instead of at every answer. From a
// regular file no read waits: the prompt is not flushed, standard output
// goes out in blocks and an answer costs no system call of its own. From
// anything else (a terminal, a pipe) the prompt is flushed before every
// read, one write an answer. The programs make their own calls besides:
// zandor about 25 an answer with a list of 14 stations (its station list
// opened and read again, 9 calls, and each log line written at once).
#ifndef QLN_CONSOLE_PROMPT_H
#define QLN_CONSOLE_PROMPT_H

// Reads one answer of at most size - 1 characters into buf (line end
// removed, the rest of an over-long line discarded). At a terminal what
// was typed ahead is discarded first. Unless standard input is a regular
// file, standard output is flushed before the read, so that whoever
// answers, a person or a program at the other end of two pipes, sees the
// prompt before the program waits. Returns the answer's length; 0 for an
// empty answer or at end of input.
int console_read_answer(char *buf, int size);

#endif

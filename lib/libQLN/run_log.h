// Run logs and word lists: the one-line log writer every program's logs go
// through, and the whole-word test of a list file.
#ifndef QLN_RUN_LOG_H
#define QLN_RUN_LOG_H

#include <cstdarg>

// Appends one formatted line (at most 399 characters) to the file at path,
// created when missing, never through a symbolic link, never anything but
// a regular file (a FIFO is refused, not waited on); the line is on disk
// when the call returns, whole or not at all (append_whole). Exits with -1
// after " pb to open :<path>: <reason>\n" when the file cannot be opened,
// after " pb to write <path>: <reason>\n" when the line cannot be written
// whole (the path escaped).
void log_append(const char *path, const char *format, ...) __attribute__((format(printf, 2, 3)));
void log_appendv(const char *path, const char *format, va_list ap);

// Between log_keep_open(true) and log_keep_open(false), each log's
// descriptor stays open from its first line on, so that a run appending
// thousands of lines opens each log once. Every line is still one write to
// a descriptor opened with O_APPEND, in the file when the call returns;
// the opening checks (no link, regular files only, never blocking) are made
// once per log. log_keep_open(false) closes them, exiting with -1 after
// " pb to write <path>: <reason>\n" when a close fails. A log removed while it is kept
// open keeps receiving the lines: close the logs before removing one.
void log_keep_open(bool keep);

// True when word is one of the white-space-separated words of the file at
// path (exact, whole words of any length; a byte-order mark at the file's
// start is skipped). Exits with -1 after
// "pb to open :<path>: <reason>\n" when the file cannot be opened.
bool word_in_file(const char *word, const char *path);

#endif

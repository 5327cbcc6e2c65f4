// The one place where KORMA starts the command interpreter.
#ifndef KORMA_SHELL_COMMAND_H
#define KORMA_SHELL_COMMAND_H

// True when text is a non-empty path that the command interpreter takes as
// it stands: only letters, digits, bytes above 127 and "/._-+,:@=", no
// wildcard, and no leading "-".
bool is_path_text(const char *text);

// Shows the file at path with "cat <path>" through the command interpreter.
// Returns the interpreter's status, or -1 without running anything when
// path is not path text (see is_path_text).
int show_file(const char *path);

#endif

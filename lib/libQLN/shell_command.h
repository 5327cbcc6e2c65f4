// The one place where a program starts the command interpreter.
#ifndef QLN_SHELL_COMMAND_H
#define QLN_SHELL_COMMAND_H

// True when text is a non-empty path that the command interpreter takes as
// it stands: only letters, digits, bytes above 127 and "/._-+,:@=", no
// wildcard, and no leading "-".
bool is_path_text(const char *text);

// Runs command through the command interpreter (/bin/sh -c) after flushing
// standard output, as system() does. Returns the command's exit status
// (0..255), or -1 when the interpreter could not be started or the command
// was ended by a signal. A command ended by SIGINT or SIGQUIT (Ctrl-C,
// Ctrl-\ at the terminal) ends the program by the same signal, its private
// files removed first (stop_by_signal); a stop by SIGTERM or SIGHUP while it
// runs is passed on to it.
// The caller vouches for every value it put into command.
int run_command(const char *command);

// Shows the file at path with "cat <path>" through the command interpreter.
// Returns the command's status (see run_command), or -1 without running
// anything when path is not path text (see is_path_text).
int show_file(const char *path);

#endif

// The one place where a program starts the command interpreter.
#ifndef QLN_SHELL_COMMAND_H
#define QLN_SHELL_COMMAND_H

// True when text is a non-empty path that the command interpreter takes as
// it stands: only letters, digits, bytes above 127 and "/._-+,:@=", no
// wildcard, and no leading "-".
bool is_path_text(const char *text);

// Runs command through the command interpreter (/bin/sh -c) after flushing
// standard output, as system() does, in a process group of its own (it
// cannot read the terminal: such a read fails rather than stopping it).
// Returns the command's exit status (0..255), or -1 when the interpreter
// could not be started or the command was ended by a signal. A stop that
// the program receives while the command runs (SIGINT, SIGQUIT, SIGTERM,
// SIGHUP, SIGPIPE: Ctrl-C and Ctrl-\ at the terminal, kill, a supervisor)
// is passed on to the command's whole process group; once every process
// of that group has ended (the program adopts the ones whose parent ended
// first), the program's private files are removed and the program ends by
// that signal (stop_by_signal). A command ended by SIGINT or SIGQUIT ends
// the program the same way, what is left of it stopped by that signal
// first. Stops are held from before the fork until the command's process
// group is known, so that none is lost on the way.
// The caller vouches for every value it put into command.
int run_command(const char *command);

// Shows the file at path with "cat <path>" through the command interpreter.
// Returns the command's status (see run_command), or -1 without running
// anything when path is not path text (see is_path_text).
int show_file(const char *path);

#endif

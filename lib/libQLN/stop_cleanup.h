// A run's private files never outlive it. Paths registered here (the
// private names of results being written, a run's staging and scratch
// directories) are removed when the program is stopped by SIGINT, SIGTERM
// or SIGHUP, or ends through exit() (a give-up) before their owner has put
// them in place or removed them.
#ifndef QLN_STOP_CLEANUP_H
#define QLN_STOP_CLEANUP_H

#include <sys/types.h>

// Installs the handlers of SIGINT, SIGTERM and SIGHUP (a signal the program
// was started with ignored, as a shell starts a background job, stays
// ignored) and the removal at exit. Each handler removes the registered
// paths, passes the signal on to a child command that is running, and ends
// the program by the same signal. program_start calls it.
void stop_cleanup_install();

// Registers path for removal: a file, or with is_dir a directory with what
// it holds (three levels deep). Returns a handle for stop_cleanup_release;
// -1 when path is too long or the table is full, and the path is then not
// removed on a stop.
int stop_cleanup_add(const char *path, bool is_dir = false);

// Forgets the registration (its owner has put the path in place or removed
// it). A handle of -1 is ignored.
void stop_cleanup_release(int handle);

// Removes every registered path now and forgets them, as a stop does.
void stop_cleanup_run();

// The child command a stop also ends (0: none running).
void stop_cleanup_child(pid_t pid);

// Ends the program as the signal sig ends a process: the registered paths
// are removed first, then sig is raised with its default action.
[[noreturn]] void stop_by_signal(int sig);

// Removes path and, when it is a directory, what it holds (three levels
// deep), without following a link. Usable in a signal handler.
void remove_tree(const char *path);

#endif

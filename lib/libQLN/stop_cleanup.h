// A run's private files never outlive it. Paths registered here (the
// private names of results being written, listing and dump files, a run's
// staging and scratch directories) are removed when the program is stopped
// by SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE, or ends through exit() (a
// give-up, or the end of main) before their owner has put them in place or
// removed them.
#ifndef QLN_STOP_CLEANUP_H
#define QLN_STOP_CLEANUP_H

#include <csignal>
#include <functional>
#include <string>
#include <sys/types.h>

// Installs the handlers of the stop signals (a signal the program was
// started with ignored, as a shell starts a background job, stays ignored)
// and the removal at exit, and keeps one descriptor in reserve, closed
// before the removal, so that a run that has used up its descriptors
// still removes its directories. Each handler removes the registered
// paths and ends the program by the same signal; while a child command
// runs (stop_cleanup_child) it passes the signal on to the command's
// process group instead and the command's caller ends the program once
// the command has ended. program_start calls it.
void stop_cleanup_install();

// Registers path for removal: a file, or with is_dir a directory with what
// it holds (three levels deep). Returns a handle for stop_cleanup_release;
// -1, with nothing registered, when path does not fit the table (errno
// ENAMETOOLONG: longer than PATH_MAX) or the table is full (ENFILE). Call
// it before the path is made, with stops held (make_registered does both).
int stop_cleanup_add(const char *path, bool is_dir = false);

// Forgets the registration (its owner has put the path in place, removed
// it or keeps it for good). A handle of -1 is ignored.
void stop_cleanup_release(int handle);

// Holds the stop signals off for its lifetime: one that comes meanwhile
// acts when the last holder ends. Holders nest.
class stops_held {
public:
    stops_held();
    ~stops_held();
    stops_held(const stops_held &) = delete;
    stops_held &operator=(const stops_held &) = delete;

private:
    sigset_t before_;
};

// The one way a private file or directory comes into being: a new entry
// named stem + six random characters (letters and digits), registered for
// removal from the moment it exists. With stops held, each name tried is
// registered first, then make(name) creates it exclusively (O_CREAT |
// O_EXCL, mkdir) and returns a descriptor or 0, or -1 with errno (EEXIST:
// another name is tried); a failure releases the registration. A name
// that cannot be registered is refused before anything is made. Returns
// make's result, the name in *path and the registration in *handle; -1
// with errno and nothing made otherwise.
int make_registered(const std::string &stem, bool is_dir,
                    const std::function<int(const char *name)> &make, std::string *path,
                    int *handle);

// Six characters of letters and digits that make a private name: a
// process's own sequence, scrambled, so that names differ between runs and
// between files.
std::string random_suffix();

// The child command whose process group a stop is passed on to (0: none
// running). Stops that come while one runs are held for its caller
// (stop_cleanup_deferred).
void stop_cleanup_child(pid_t pid);

// The first stop signal passed on to the child command since the last
// call (0: none), forgotten by the call.
int stop_cleanup_deferred();

// Ends the program as the signal sig ends a process: the registered paths
// are removed first, then sig is raised with its default action.
[[noreturn]] void stop_by_signal(int sig);

// Removes path and, when it is a directory, what it holds (three levels
// deep), without following a link and with one descriptor open at a time.
// Usable in a signal handler.
void remove_tree(const char *path);

#endif

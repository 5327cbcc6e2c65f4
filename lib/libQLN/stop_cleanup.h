// A run's private files never outlive it. Paths registered here (the
// private names of results being written, listing and dump files, a run's
// staging and scratch directories) are removed when the program is stopped
// by SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE, or ends through exit() (a
// give-up, or the end of main) before their owner has put them in place or
// removed them.
#ifndef QLN_STOP_CLEANUP_H
#define QLN_STOP_CLEANUP_H

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/types.h>

// Installs the handlers of the stop signals (a signal the program was
// started with ignored, as a shell starts a background job, stays ignored)
// and the removal at exit, and keeps three descriptors in reserve, closed
// before the removal, so that a run that has used up its descriptors
// still removes its directories (one descriptor a level). Each handler removes the registered
// paths and ends the program by the same signal; while a child command
// runs (stop_cleanup_child) it passes the signal on to the command's
// process group instead and the command's caller ends the program once
// the command has ended. program_start calls it.
void stop_cleanup_install();

// Registers path for removal: a file, or with is_dir a directory with what
// it holds (three levels deep). With at a directory descriptor, path is a
// name in that directory, reached through the descriptor only (the caller
// keeps it open while the registration lasts). Returns a handle for
// stop_cleanup_release; -1, with nothing registered, when path does not
// fit the table (errno ENAMETOOLONG: longer than PATH_MAX) or the table is
// full (ENFILE). Call it before the path is made, with stops held
// (make_registered does both).
int stop_cleanup_add(const char *path, bool is_dir = false, int at = AT_FDCWD);

// Attaches the descriptor fd to a registration. For a directory it is the
// directory itself, open: the removal empties it through fd and removes
// its name only while the name still stands for it. With owned set, fd is
// closed when the registration ends (a lock held on a file for as long as
// it stays registered).
void stop_cleanup_hold(int handle, int fd, bool owned);

// Forgets the registration (its owner has put the path in place, removed
// it or keeps it for good), closing the descriptor it owns. A handle of -1
// is ignored.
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
// named stem + six characters, registered for removal from the moment it
// exists. The six characters are five random letters and digits and a
// check character of the entry's name, so that a sweep tells a name made
// here from any other (registered_name). With stops held, each name tried
// is registered first, then make(name) creates it exclusively (O_CREAT |
// O_EXCL, mkdir) and returns a descriptor or 0, or -1 with errno (EEXIST:
// another name is tried); a failure releases the registration. With at a
// directory descriptor, stem is a name in that directory and make creates
// the entry relative to at; a directory's descriptor returned by make is
// attached to the registration (stop_cleanup_hold). A name that cannot be
// registered is refused before anything is made. Returns make's result,
// the name in *path and the registration in *handle; -1 with errno and
// nothing made otherwise.
int make_registered(const std::string &stem, bool is_dir,
                    const std::function<int(const char *name)> &make, std::string *path,
                    int *handle, int at = AT_FDCWD);

// True when the entry name (no directory part) is one make_registered
// makes from a stem of stem_length bytes: those bytes, then five letters
// or digits and their check character.
bool registered_name(const std::string &name, size_t stem_length);

// The child command whose process group a stop is passed on to (0: none
// running). Stops that come while one runs are held for its caller
// (stop_cleanup_deferred).
void stop_cleanup_child(pid_t pid);

// The first stop signal passed on to the child command since the last
// call (0: none), forgotten by the call.
int stop_cleanup_deferred();

// Ends the program as the signal sig ends a process: the registered paths
// are removed first, then sig is raised with its default action. Once a
// run has declared its results in place (stop_cleanup_results_in_place),
// it ends instead with the declared status after
// " stopped by signal <n>: <message>" on standard error.
[[noreturn]] void stop_by_signal(int sig);

// Declares that the run's results are in place: from now on a stop, or a
// failure to deliver standard output at exit, no longer means that the
// earlier results stand. Each then says so with message (" stopped by
// signal <n>: <message>", or after " pb to write standard output: ...")
// and ends the program with status. Call it with stops held, at the point
// where the results become final, so that a stop held until then sees it.
void stop_cleanup_results_in_place(const std::string &message, int status);

// The declaration above: true with its message and status once made.
bool stop_cleanup_results_placed(std::string *message, int *status);

// Removes the entry name of the directory at (AT_FDCWD: name is a path)
// and, when it is a directory, what it holds (three levels deep). Every
// step is relative to a directory descriptor: no link is followed, and
// nothing outside the tree is reached, whatever is renamed or replaced
// meanwhile. With entry the directory's own descriptor (open, the caller's),
// the tree is emptied through it and its name removed only while the name
// still stands for it. Uses one descriptor a level. Usable in a signal
// handler.
void remove_tree_at(int at, const char *name, int entry = -1);

// remove_tree_at for a path.
void remove_tree(const char *path);

#endif

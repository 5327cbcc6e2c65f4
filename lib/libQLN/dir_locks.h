// Turns between runs that share directories: a run whose files lie under
// fixed names in directories (tyvold's working directory, DIR_OUT and
// QLN_LOG; KORMA's result, log and spectra directories) holds those
// directories while it writes them, and a second run waits its turn.
#ifndef QLN_DIR_LOCKS_H
#define QLN_DIR_LOCKS_H

#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// Exclusive locks (flock) on directories, taken in one order fixed by
// device and inode, each directory once, all released when the object
// ends. Two runs sharing any of the directories, in whatever roles, take
// turns and never wait on each other in a circle.
class dir_locks {
public:
    dir_locks() = default;
    dir_locks(const dir_locks &) = delete;
    dir_locks &operator=(const dir_locks &) = delete;
    ~dir_locks() { release(); }

    // Locks each of the n directories that can be opened (one that cannot
    // is left unlocked: its files then fail on their own). Prints
    // " waiting for another run using %s\n" before waiting on one. A
    // directory whose file system refuses the lock (ENOLCK, EOPNOTSUPP:
    // some network file systems) is left unlocked after
    // " no lock on %s (<reason>): runs using it at the same time are not kept apart\n":
    // the run goes on, but holds() is false for it, so that nothing left
    // there by another run is taken for a killed run's. Returns true when
    // every directory opened is locked.
    bool take(const char *const dirs[], int n);
    void release();

    // True when this object holds the lock of the directory at dir.
    bool holds(const char *dir) const;
    // The same for the directory of status st.
    bool holds(const struct stat &st) const;

private:
    struct held {
        dev_t dev;
        ino_t ino;
    };
    std::vector<int> fds_;
    std::vector<held> held_;
};

#endif

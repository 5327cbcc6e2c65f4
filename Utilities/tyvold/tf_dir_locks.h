// Turns between runs that share directories: the files of a trace lie
// under fixed names in the working directory, DIR_OUT and QLN_LOG, so a run
// holds those directories while it writes, draws and reads them.
#ifndef TF_DIR_LOCKS_H
#define TF_DIR_LOCKS_H

#include <vector>

// Exclusive locks (flock) on directories, taken in one order fixed by
// device and inode, each directory once, all released when the object
// ends. Two runs sharing any of the directories, in whatever roles, take
// turns and never wait on each other in a circle.
class tf_dir_locks {
public:
    tf_dir_locks() = default;
    tf_dir_locks(const tf_dir_locks &) = delete;
    tf_dir_locks &operator=(const tf_dir_locks &) = delete;
    ~tf_dir_locks() { release(); }

    // Locks each of the n directories that can be opened (one that cannot
    // is left unlocked: its files then fail on their own). Prints
    // " waiting for another run using %s\n" before waiting on one.
    void take(const char *const dirs[], int n);
    void release();

private:
    std::vector<int> fds_;
};

#endif

// The directory the plot script runs in: GMT reads its configuration
// ("gmt.conf") from the directory it runs in and keeps its history
// ("gmt.history") there, so the script runs in a fresh directory of its
// own inside the working directory, and what the user is to find there
// afterwards is renamed into place.
#ifndef TF_GMT_DIR_H
#define TF_GMT_DIR_H

#include <string>

class dir_locks;

class tf_gmt_dir {
public:
    tf_gmt_dir() = default;
    tf_gmt_dir(const tf_gmt_dir &) = delete;
    tf_gmt_dir &operator=(const tf_gmt_dir &) = delete;
    ~tf_gmt_dir() { remove(); }

    // Creates "tyvold_gmt.XXXXXX" (mode 0700) in the working directory,
    // registered for removal from the moment it exists (make_registered),
    // and copies a ./gmt.conf that is a regular file into it (any other
    // file at that name is never opened, only named: " ./gmt.conf is not a
    // regular file: not used\n"). A stop or a give-up removes it. False,
    // with nothing made, when the directory cannot be created.
    bool make();

    // Removes the "tyvold_gmt.XXXXXX" directories of the working directory
    // that belong to the run's user, each after " removed ./%s, left by a
    // run that was killed\n", when locks holds the working directory's
    // lock: every live run holds it while its directory exists, so any
    // found then is a killed run's. Without that lock (a file system
    // without locks) nothing is removed.
    static void remove_leftovers(const dir_locks &locks);

    // name inside the directory.
    std::string file(const char *name) const;

    // Runs "sh -e ./<script>" in the directory (the interpreter that
    // changed into it is replaced by the script's, so that a stop passed
    // on to the command reaches the script). Returns the status (see
    // run_command).
    int run(const char *script) const;

    // Renames name from the directory to the working directory: an entry
    // there by that name (a link, a FIFO) is replaced, never written
    // through. False after " pb to write <name>: <reason>\n"
    // (put_in_place).
    bool place(const char *name) const;

    // Removes the directory with everything left in it.
    void remove();

private:
    std::string dir_;
    int cleanup_ = -1;
};

#endif

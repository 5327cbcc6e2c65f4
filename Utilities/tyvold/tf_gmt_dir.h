// The directory the plot script runs in: GMT reads its configuration
// ("gmt.conf") from the directory it runs in and keeps its history
// ("gmt.history") there, so the script runs in a fresh directory of its
// own inside the working directory, and what the user is to find there
// afterwards is renamed into place.
#ifndef TF_GMT_DIR_H
#define TF_GMT_DIR_H

#include <string>

class tf_gmt_dir {
public:
    tf_gmt_dir() = default;
    tf_gmt_dir(const tf_gmt_dir &) = delete;
    tf_gmt_dir &operator=(const tf_gmt_dir &) = delete;
    ~tf_gmt_dir() { remove(); }

    // Creates "tyvold_gmt.XXXXXX" (mode 0700) in the working directory and
    // copies a ./gmt.conf that is a regular file into it (any other file
    // at that name is never opened, only named: " ./gmt.conf is not a
    // regular file: not used\n"). False, with nothing made, when the
    // directory cannot be created.
    bool make();

    // name inside the directory.
    std::string file(const char *name) const;

    // Runs "sh -e ./<script>" in the directory. Returns the status (see
    // run_command).
    int run(const char *script) const;

    // Renames name from the directory to the working directory: an entry
    // there by that name (a link, a FIFO) is replaced, never written
    // through. False after " pb to put %s in place: %s\n" (name, reason).
    bool place(const char *name) const;

    // Removes the directory with everything left in it.
    void remove();

private:
    std::string dir_;
};

#endif

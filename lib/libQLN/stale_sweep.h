// What runs killed outright (SIGKILL) leave behind, removed by a later run:
// private files beside results, scratch and staging directories. One sweep
// for all of them: a directory, a name prefix, names made by
// make_registered only, this user's entries only, and a lock that tells a
// dead run's entry from a live one's.
#ifndef QLN_STALE_SWEEP_H
#define QLN_STALE_SWEEP_H

#include <fcntl.h>
#include <functional>
#include <string>
#include <vector>

class dir_locks;

// The entries a sweep looks at, and how it knows that no live run holds
// one.
struct stale_entries {
    std::string dir;     // the directory looked in ("" = the working directory)
    // With a directory descriptor here, the directory it stands for is
    // looked in, and every step is made through it; dir then only names it.
    int dirfd = -1;
    // What an entry's name starts with; then six characters that
    // make_registered made (registered_name). "." takes every private name.
    std::string prefix;
    bool directories = false; // directories, removed with what they hold; else regular files
    // The caller's lock on the directory, which every live run making such
    // entries holds for as long as they exist: an entry found then is a
    // dead run's. Null: an entry is a dead run's when its own lock (flock,
    // taken by a live owner as it makes the entry, released by its end) is
    // free.
    const dir_locks *locks = nullptr;
    // The directory is read once per run and its names starting with "."
    // kept (prefix must start with "."): for a caller that sweeps beside
    // each of many results written into one directory.
    bool remember_listing = false;
};

// Removes the entries of the directory matching what.prefix that are of
// the kind asked for (never a link), belong to this user (effective uid)
// and are held by no live run: with what.locks, only when it holds the
// lock of the directory (a file system without locks: nothing is
// removed); without, each entry while the sweep holds its own lock, and
// only while its name still stands for the entry locked. Before an entry
// is removed, inspect (when set) is called with the directory's descriptor
// and the entry's name, the entry's lock held: false keeps it (a caller
// that must finish or look into what the entry holds first). Entries are
// taken in name order. Returns the names removed, in that order.
std::vector<std::string>
sweep_stale(const stale_entries &what,
            const std::function<bool(int dirfd, const std::string &name)> &inspect = nullptr);

#endif

// A result file is whole under its final name, or absent. It is written
// under a private name beside its final name (".<name>." and six
// characters, in the same directory, which no listing pattern without a
// leading dot matches; for a name too long for that, a hash stands for its
// end), every write checked, then flushed, closed and renamed into place.
// A run that fails or is stopped (see stop_cleanup.h) leaves the earlier
// file as it was, or none; what runs killed outright left in the directory
// is removed by the next run that writes a result there.
#ifndef QLN_RESULT_FILE_H
#define QLN_RESULT_FILE_H

#include <cstdio>
#include <string>
#include <sys/stat.h>

class result_file {
public:
    // What open does with the final name.
    enum {
        // Whatever stands at the final name is left to the rename: a
        // symbolic link or another user's file in a shared directory is
        // replaced, never followed; a directory is not (the commit fails).
        // Without it, anything but a regular file or nothing is refused.
        replace_any = 1,
        // The new file is readable by its owner only (mode 0600), whatever
        // it replaces: a listing or dump in a shared directory.
        owner_only = 2,
    };

    result_file() = default;
    result_file(const result_file &) = delete;
    result_file &operator=(const result_file &) = delete;
    ~result_file() { discard(); }

    // Creates the private file for final_path and returns its stream in
    // mode ("w", "wb" or "w+"; fileno gives no descriptor for it). Unless options hold replace_any, it refuses
    // a final path that names anything but a regular file or nothing (errno
    // ELOOP for a symbolic link, EINVAL otherwise), so nothing is ever put
    // in place over a planted link; the system's error when no file can be
    // made there. The new file takes the mode of the file it replaces,
    // else 0666 under the umask. First, the private files that runs killed
    // outright left in its directory (this user's, held by no live run)
    // are removed (sweep_private_files). The private file
    // is registered for removal on a stop or a give-up from the moment it
    // exists (make_registered), and this object holds its lock (flock)
    // while it is open, so that no other run takes it for a dead run's.
    // Null on failure, nothing made.
    FILE *open(const char *final_path, const char *mode = "w", int options = 0);

    // The same for a caller that writes whole blocks itself: the private
    // file's descriptor, or -1.
    int open_fd(const char *final_path, int options = 0);

    // Ends the file: the stream's error flag checked, flushed and closed
    // (or the descriptor closed), then renamed to the final path. Returns 1;
    // 0 after " pb to write <final path>: <reason>\n" (the path escaped),
    // the private file removed and the final path as it was.
    int commit();

    // commit, but a rename that fails (another user's file in a sticky
    // directory, a directory at the name) returns -1 with errno set and
    // nothing printed: the private file is then whole and closed, and
    // discard or set_aside decides what becomes of it.
    int try_commit();

    // Leaves the private file where it is, still registered and still
    // locked: it is removed when the run ends, however it ends. Returns its
    // path.
    std::string set_aside();

    // Removes the private file; the final path is left as it was.
    void discard();

    // The status of the regular file at the final name that the open
    // found and the commit is to replace; null when there was none.
    const struct stat *replaced() const { return replaces_ ? &replaced_ : nullptr; }

    bool is_open() const { return file_ != nullptr || fd_ >= 0; }
    FILE *stream() const { return file_; }
    const std::string &private_path() const { return private_; }
    const std::string &final_path() const { return final_; }

    // What the stream of open writes through: the private file's
    // descriptor, and why its first failed transfer failed (0: none), kept
    // for the message even when the stream has dropped what it held.
    struct stream_state {
        int fd = -1;
        int error = 0;
    };

private:
    int create(const char *final_path, int options);
    // Closes the stream or descriptor, whatever it holds.
    void close_file();

    std::string final_, private_;
    FILE *file_ = nullptr;
    stream_state stream_;
    int fd_ = -1;
    int handle_ = -1;
    struct stat replaced_ {};
    bool replaces_ = false;
};

// True when the entry name is a private name of a file written beside a
// file named final_name (a name, no directory).
bool is_private_name(const char *name, const char *final_name);

// Removes the private files that runs killed outright left in dir ("" =
// the working directory), whatever result they were for: entries of a
// private name (make_registered's names starting with "."), regular
// files of this user whose lock no live run holds. The directory is read
// once per run; open calls it for the directory of each result.
void sweep_private_files(const std::string &dir);

// Renames the run's whole file at from over final_path, replacing whatever
// stands there but a directory. Returns 1; 0 after
// " pb to write <final path>: <reason>\n" (the path escaped).
int put_in_place(const char *from, const char *final_path);

#endif

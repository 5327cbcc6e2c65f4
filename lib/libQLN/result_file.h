// A result file is whole under its final name, or absent. It is written
// under a private name beside its final name (".<name>.XXXXXX" in the same
// directory, which no listing pattern without a leading dot matches), every
// write checked, then flushed, closed and renamed into place. A run that
// fails or is stopped (see stop_cleanup.h) leaves the earlier file as it
// was, or none.
#ifndef QLN_RESULT_FILE_H
#define QLN_RESULT_FILE_H

#include <cstdio>
#include <string>

class result_file {
public:
    result_file() = default;
    result_file(const result_file &) = delete;
    result_file &operator=(const result_file &) = delete;
    ~result_file() { discard(); }

    // Creates the private file for final_path and returns its stream in
    // mode ("w" or "wb"). As open_output, it refuses a final path that names
    // anything but a regular file or nothing (errno ELOOP for a symbolic
    // link, EINVAL otherwise), so nothing is ever put in place over a
    // planted link; the open's own error when no file can be made there.
    // The new file takes the mode of the file it replaces, else 0666 under
    // the umask. Null on failure.
    FILE *open(const char *final_path, const char *mode = "w");

    // The same for a caller that writes whole blocks itself: the private
    // file's descriptor, or -1.
    int open_fd(const char *final_path);

    // Ends the file: the stream's error flag checked, flushed and closed
    // (or the descriptor closed), then renamed to the final path. Returns 1;
    // 0 after " pb to write %s\n" with the final path, the private file
    // removed and the final path as it was.
    int commit();

    // Removes the private file; the final path is left as it was.
    void discard();

    bool is_open() const { return file_ != nullptr || fd_ >= 0; }
    FILE *stream() const { return file_; }
    const std::string &private_path() const { return private_; }
    const std::string &final_path() const { return final_; }

private:
    int create(const char *final_path);

    std::string final_, private_;
    FILE *file_ = nullptr;
    int fd_ = -1;
    int handle_ = -1;
};

#endif

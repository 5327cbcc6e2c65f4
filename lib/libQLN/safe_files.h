// Files a program opens on outside names: inputs that are regular files
// only, outputs never written through a planted link, temporary files made
// fresh and private to one run, and writes whose failure is seen.
#ifndef QLN_SAFE_FILES_H
#define QLN_SAFE_FILES_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/stat.h>

// Value of the environment variable name, or null when it is unset or set
// but empty (an empty directory name would mean the root).
const char *env_value(const char *name);

// Opens path for reading ("r" or "rb") when it is a regular file (a link to
// one is followed). A FIFO or device is never waited on: it is opened
// without blocking, checked on the opened descriptor and refused. Returns
// null, with errno set (EINVAL for an entry that is not a regular file),
// when the file cannot be opened as an input.
FILE *open_input(const char *path, const char *mode = "r");

// Opens path for writing: mode "w" (created or truncated) or "a" (created or
// appended), with "b" allowed. A symbolic link at path, or anything but a
// regular file, is refused (null; errno ELOOP for a link, ENXIO for a FIFO
// nobody reads, EINVAL or the open's own error otherwise), never blocking
// and without cutting anything; a new file gets mode 0666 under the umask.
FILE *open_output(const char *path, const char *mode = "w");

// Descriptor form of open_input, for a caller that reads whole blocks
// itself: the descriptor of the regular file at path (opened close-on-exec,
// with O_NONBLOCK, which a regular file ignores), its status in *st; or -1
// with errno set as open_input sets it.
int open_input_fd(const char *path, struct stat *st);

// Why open_input, open_output or open_input_fd failed, from the errno they
// left: "not a regular file" for EINVAL, "a symbolic link" for
// ELOOP, else the system's text.
const char *open_failure(int error);

// Creates a new file of mode 0600 named stem + "." + six random characters
// in dir ("" = the working directory), never an existing name, never
// through a link; *path receives its name. Returns the stream opened for
// writing and reading ("w+"), or null when no such file can be made.
// The file is registered for removal on a stop or a give-up from the
// moment it exists (make_registered, stop_cleanup.h); *handle receives the
// registration, for stop_cleanup_release once the caller has removed the
// file or keeps it for good.
FILE *create_temp_file(const char *dir, const char *stem, std::string *path, int *handle);

// A scratch file of the run's own in dir, with no name: made as
// create_temp_file makes it and removed from dir before the stops are let
// through, so that nothing of it outlives the stream. Null when it cannot
// be made.
FILE *create_unnamed_temp_file(const char *dir, const char *stem);

// Ends an output: checks the stream's error flag, flushes and closes it
// (the stream is released in every case). Returns 1; 0 after
// " pb to write <path>: <reason>\n" (print_write_failure) when any of it
// failed.
int close_output(FILE *f, const char *path);

// Prints " pb to write <path>: <reason>\n" on standard output: path escaped
// (printable_text), the reason the system's text for error ("part of it
// was not written" for an error of 0 or less: a write failed earlier and
// its reason is lost).
void print_write_failure(const char *path, int error);

// Writes len bytes of data to the descriptor fd, resuming after partial
// writes and interruptions. Returns false when any byte is not written.
bool write_all(int fd, const char *data, size_t len);

// Appends len bytes of data to the file open at fd (opened with O_APPEND)
// as a whole: when not every byte is written (a full disk, a file-size
// limit), what this call wrote is cut back, so that a log or table
// appended line by line holds whole lines only. The file is locked (flock)
// for the append, so that a line another process appends meanwhile is
// never cut; where the file system has no locks, the cut is made only when
// nothing follows this call's bytes. False when the bytes were not all
// written, errno then telling why.
bool append_whole(int fd, const char *data, size_t len);

// The same two ways round, returning the number of bytes moved: all len of
// them, or fewer when reading meets the end of the file or either meets an
// error.
size_t read_full(int fd, void *data, size_t len);
size_t write_full(int fd, const void *data, size_t len);

// Creates the directory path (one level, mode 0777 under the umask) when it
// is missing. Returns 1 when path is a directory afterwards (an existing
// one keeps its permissions), 0 otherwise; prints nothing.
int make_dir(const char *path);

#endif

// The one copy of a file: a program that must keep an earlier file's bytes
// while it writes beside them (an appended table copied into a run's
// staging, a configuration copied for a child command) copies it through
// here.
#ifndef QLN_FILE_COPY_H
#define QLN_FILE_COPY_H

#include <sys/types.h>

// Copies the regular file at `from` (a link to one is followed) into a new
// file `to`: made fresh (never an existing name, never through a link), its
// permission bits set to mode & 07777 whatever the umask, every read and
// write checked, the copy as long as the source is when it is read to its
// end. Returns true; false with errno set when any of it fails (EINVAL when
// `from` is not a regular file), `to` then removed if this call made it.
bool copy_file(const char *from, const char *to, mode_t mode);

#endif

// What every program does first.
#ifndef QLN_PROGRAM_START_H
#define QLN_PROGRAM_START_H

// Call it first in main, before anything is opened:
// - a closed descriptor 0, 1 or 2 gets /dev/null (keep_standard_descriptors);
// - SIGXFSZ is ignored, so that a file-size limit is a write that fails
//   (EFBIG), reported as any failed write, not a death;
// - a stop by SIGINT, SIGTERM or SIGHUP removes the run's private files
//   first (stop_cleanup.h);
// - at exit, standard output is flushed and closed; when that fails for any
//   reason but a closed pipe, " pb to write standard output: <reason>" goes
//   to standard error and the status is 255.
void program_start();

// Puts /dev/null on any of descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later takes its number: a listing or output
// file would otherwise receive the console lines, or a pause read an input
// file away.
void keep_standard_descriptors();

// fflush(stdout), remembering why it failed for the check at exit (a
// failed flush may leave nothing behind to fail again). Returns fflush's
// result.
int flush_standard_output();

// The check program_start makes at exit, for a caller that ends otherwise:
// returns 1 when everything written to standard output reached it (or the
// reader closed the pipe), 0 after the message on standard error.
int standard_output_delivered();

#endif

// The two text files of a trace: the trace itself (under QLN_LOG) and its
// decibel grid (in DIR_OUT).
#ifndef TF_EXPORT_H
#define TF_EXPORT_H

#include <cstddef>

#include "tyvold_records.h"

// dir "/" name into dst of size bytes. False, after a message naming the
// path, when it does not fit (a cut path would name another file).
bool tf_join_path(char *dst, size_t size, const char *dir, const char *name);

// Directory of the trace text files: QLN_LOG, or "/tmp" when it is unset
// or empty.
const char *tf_log_dir();

// Writes the trace text file "<QLN_LOG>/<name>_signal.txt" of
// p->signal[ideb..ifin) starting at t0 + ideb dt, its path into
// signal_file (QLN_PATH bytes): written beside that name and renamed into
// place once whole. A link, anything but a regular file, or another user's
// file at that name (a planted /tmp name) is never opened: the text goes
// to a fresh file of the run's own beside it ("<name>_signal.txt.XXXXXX"),
// which a line names and signal_file receives. Returns 1; 0, after a
// message, when the path does not fit. Ends the run (-1) when the file
// cannot be opened or written (" pb to write <path>" first).
int TF_write_signal(const tf_param *p, double t0, const char *name, char *signal_file);

// Writes the trace text file, then the grid file "<log_dir>/<name>.TF" of
// p->TF (path into plot->tf_file): one row per window and frequency index
// whose frequency lies in [fmin, fmax], written beside its name and
// renamed into place once whole. Returns 1; 0, after a message, when
// either path does not fit or the grid file cannot be opened or written
// (" pb to write <path>"; the trace then gets no figure and an earlier
// grid file stays as it was).
int TF_Export2ASCII(double t0, const tf_param *p, const char *name, tf_plot *plot);

#endif

// The library's SAC trace readers: one component per file, alphanumeric or
// binary. Each returns a new sample array (the caller frees it with
// free_fvect) and t0, the time of the trace's first sample in epoch
// seconds: the header's reference time plus its begin time B
// (sac_start_time; an undefined B counts as 0), B also in h->delta_T. A B
// that cannot be used (sac_begin_problem) fails the read as an unusable
// SCALE does.
#ifndef QLN_SAC_READERS_H
#define QLN_SAC_READERS_H

#include <string>

#include "matrice.h"
#include "sac_header.h"

// Ground-motion unit of the traces to be read ("cm", "m" or "mm" keep the
// samples' scale; anything else, the empty text included, multiplies them
// by 1.0e6). Starts empty. Only the alphanumeric reader consults it.
extern char sUnit[32];

// Reads SAC alphanumeric file path into *h, *t0; returns NPTS samples times
// unit factor / SCALE, then 2 zeros. Every number of the header lines it
// reads (1, 7, 15, 16) and every sample must scan as a whole number
// (text_fields.h: decimal; numbers in full columns may touch at the sign
// of the next): a word such as "12O" or "abc" makes the read fail. A
// UTF-8 byte-order mark at the start of the file is skipped. Null on any
// failure (perror when path cannot be opened or is no regular file; SCALE
// 0, undefined or not finite) and when want_data is 0 (*h, *t0 then
// filled). A file that ends before its NPTS samples gives the missing ones
// as 0.
fvecteur read_sac_ascii_ONE_COMP(int want_data, const char *path, double *t0, sac *h);

// Reads SAC binary file path (byte order opposite to the host's) into *h,
// *t0 and the dump "/tmp/flog.txt"; returns NPTS samples / SCALE. Null,
// after "pb to open :<path> (<reason>)", when path cannot be opened or is
// no regular file; exits -1 when header or samples cannot be read (a SCALE
// of 0, undefined or not finite included). The dump is written beside its
// name as a result is (result_file.h, mode 0600) and renamed into place
// once whole (a link at /tmp/flog.txt is replaced, never followed); one
// that cannot be created or written is reported (" pb to opne:
// /tmp/flog.txt: <reason>", " pb to write /tmp/flog.txt: <reason>") and
// the read goes on.
fvecteur read_sac_bin_ONE_COMP(int unused, const char *path, double *t0, sac *h);

// The same two reads for a caller that goes on with its next trace: the
// samples, or null with *why set to a short reason for a message naming
// the trace (the file cannot be opened or is no regular file, a header
// line is missing or unreadable, NPTS or SCALE cannot be used, a sample is
// no number, the file holds fewer than NPTS samples), text of the file in
// it already escaped (printable_text). Nothing ends the
// program, and a file that ends before its NPTS samples is refused, never
// padded. The readers print what the two reads above print, less the
// messages that end the program.
fvecteur read_sac_ascii_trace(const char *path, double *t0, sac *h, std::string *why);
fvecteur read_sac_bin_trace(const char *path, double *t0, sac *h, std::string *why);

// Why open_input refused a trace file, from its errno: "it is not a
// regular file" (EINVAL) or "it cannot be opened: " and the system's text.
std::string sac_open_failure(int error);

#endif

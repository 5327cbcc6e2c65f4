// Reading an instrument response file (header fields at fixed lines and
// columns, then the zeros and poles tables), its transfer function, and the
// modulus file: |H| at 250 logarithmically spaced frequencies over the
// channel's band.
#ifndef ORLUNE_RESPONSE_H
#define ORLUNE_RESPONSE_H

#include <cstdio>
#include <string>

#include "cpx.h"
#include "orlune_records.h"

// Lines of the header (0 to 21).
enum { ORLUNE_HEADER_LINES = 22 };

// What read_header met: the header lines it read, each as read, and which
// of them gave the field read at their index.
struct header_scan {
    int count = 0; // lines read, ORLUNE_HEADER_LINES when the header is whole
    std::string text[ORLUNE_HEADER_LINES];
    bool given[ORLUNE_HEADER_LINES] = {};
    bool bad[ORLUNE_HEADER_LINES] = {}; // a number there with text after it
};

// Reads header lines 0 to 21 of f into *r, echoing each field it reads.
// *r is emptied first: nothing of a previous file is kept. A line starting
// with '#' is skipped but counted; a line too short for its column, or a
// field that does not scan, leaves the field unset (0, ""); a number of
// lines 18 to 21 with text after it ("2.5" as a count) too, and is marked
// bad in *scan. Then, for type
// 'B', A0 *= (2 pi)^(npoles - nzeros); nfreq = 250; the band by the
// channel's first two letters (SH, BH, LH, VH; any other leaves none).
// What was read goes into *scan when given. Returns 1, or 0 when f ends
// before line 21.
int read_header(FILE *f, resp_header *r, header_scan *scan = nullptr);

// What makes the header of a response unusable, as "line N: reason" (lines
// counted from 1, as an editor does), "" when nothing does: a header that
// ends early; a count of zeros or poles missing, not a whole number,
// outside 0..100, or no poles; a channel code missing or outside the band
// table; no type letter; A0 missing, with text after it, 0 or not finite;
// a normalisation frequency with text after it or not finite. The reason
// of a missing field or a number with text after it quotes the line.
std::string header_fault(const resp_header &r, const header_scan &scan);

// Reads the tables that follow the header: two lines skipped, nzeros rows,
// two lines skipped, npoles rows (counts 0..100, as header_fault allows).
// Each row is scanned from column 11 as index, real, imaginary and two
// error estimates, each a whole word (the index a whole number). A row that
// gives fewer than 5, or is missing, prints
// " pb to read zero \n" (or " pb to read pole \n"); it, or a root that is
// not finite in rad/s, ends the reading with "line N: reason" (lines from
// 1). For type 'B' both parts of every root are then x 2 pi. Returns "" when
// every row was read.
std::string read_zepo(FILE *f, char type, int nzeros, int npoles, dcpx *zeros, dcpx *poles);

// H(f) = A0 prod(s - z) / prod(s - p), s = 2 pi i f (f in Hz, roots in
// rad/s), factors applied in table order. A pole at s itself prints the
// complex library's message and makes H zero.
dcpx resgeo(double f, double A0, int nzeros, int npoles, const dcpx *zeros, const dcpx *poles);

// Writes the modulus file at path: the line "#Freq_Hz\t<name>_<validity>",
// then nfreq rows "%E\t%E \n" of f and |H(f)|, f from fmin in the ratio
// (fmax/fmin)^(1/(nfreq - 1)). The first argument is not used. Ends the run
// with -1 when a modulus is not finite (message naming name, nothing
// written), or, after a key, when the file cannot be created (" pb to open
// <path>: <reason>") or written (" pb to write <path>: <reason>"). The file
// is written beside path and renamed
// into place whole: a failed or stopped run leaves the earlier file at path
// as it was, or none.
void f_transfert(const char *, const char *path, const char *name, const resp_header *r);

#endif

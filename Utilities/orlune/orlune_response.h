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

// Reads header lines 0 to 21 of f into *r, echoing each field it reads. A
// line starting with '#' is skipped but counted; a line too short for its
// column, or a field that does not scan, leaves the field as it was. Then,
// for type 'B', A0 *= (2 pi)^(npoles - nzeros); nfreq = 250; the band by
// the channel's first two letters (SH, BH, LH, VH; any other keeps the
// band of the previous file). Returns 1, or 0 when f ends before line 21.
int read_header(FILE *f, resp_header *r);

// What makes the header of a response unusable, "" when nothing does: an
// incomplete header (complete 0), a count of zeros or poles outside
// 0..100, a non-finite A0 or normalisation frequency, or no band yet (a
// channel outside the band table with no earlier file to inherit from).
std::string header_fault(const resp_header &r, int complete);

// Reads the tables that follow the header: two lines skipped, nzeros rows,
// two lines skipped, npoles rows (counts taken as 0..100). Each row is
// scanned from column 11 as index, real, imaginary and two error
// estimates; a row that gives fewer than 5 prints " pb to read zero \n" (or
// " pb to read pole \n"), waits for a key and goes on, a part not scanned
// keeping its value. For type 'B' both parts of every root are x 2 pi.
void read_zepo(FILE *f, char type, int nzeros, int npoles, dcpx *zeros, dcpx *poles);

// True when every zero and pole of r is finite.
bool roots_finite(const resp_header &r);

// H(f) = A0 prod(s - z) / prod(s - p), s = 2 pi i f (f in Hz, roots in
// rad/s), factors applied in table order. A pole at s itself prints the
// complex library's message and makes H zero.
dcpx resgeo(double f, double A0, int nzeros, int npoles, const dcpx *zeros, const dcpx *poles);

// Writes the modulus file at path: the line "#Freq_Hz\t<name>_<validity>",
// then nfreq rows "%E\t%E \n" of f and |H(f)|, f from fmin in the ratio
// (fmax/fmin)^(1/(nfreq - 1)). The first argument is not used. Ends the run
// with -1 when a modulus is not finite (message naming name, nothing
// written), or, after a key, when the file cannot be created (" pb to open")
// or written (" pb to write").
void f_transfert(const char *, const char *path, const char *name, const resp_header *r);

#endif

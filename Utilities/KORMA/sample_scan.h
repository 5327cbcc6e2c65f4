// Fast reading of the samples of a SAC alphanumeric trace.
#ifndef KORMA_SAMPLE_SCAN_H
#define KORMA_SAMPLE_SCAN_H

#include <cstdint>
#include <cstdio>

// Reads up to n numbers from f (a regular file, from its current position)
// into x, exactly as n calls of fscanf(f, "%lf") stopping at the first that
// does not scan: the same values, the same numbers accepted and refused.
// Plain decimal numbers are read in blocks and converted without scanf;
// anything else (a leading '+', "nan", "inf", hex, out of range, a number
// running into other characters) is handed to fscanf itself. Returns the
// count stored; ferror(f) tells a read error. The position of f afterwards
// is unspecified.
int32_t read_samples(FILE *f, int32_t n, double *x);

#endif

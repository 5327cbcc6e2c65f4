// Fast reading of the samples of a SAC alphanumeric trace.
#ifndef KORMA_SAMPLE_SCAN_H
#define KORMA_SAMPLE_SCAN_H

#include <cstdint>
#include <cstdio>
#include <string>

// Longest word read as a number: a longer one (a run of digits without a
// blank, of any length) is refused without being held whole.
enum { SAMPLE_WORD_CAP = 1 << 20 };

// Where reading stopped before n samples: at the end of the file (word
// empty), or at a word that does not scan as a number.
struct sample_stop {
    std::string word;      // its first 40 bytes
    long long offset = -1; // its file offset (-1: f cannot tell)
    bool too_long = false; // the word runs past SAMPLE_WORD_CAP bytes
};

// Reads up to n numbers from f (a regular file, from its current position)
// into x. Each number is read whole as the library reads the numeric lines
// of a SAC alphanumeric file (text_fields.h, word_rule::number_columns and
// word_number): decimal, nan and inf included, ending at white space or
// where the next number begins with its sign; "12O", "1,5", "abc", "0x10"
// do not scan. Reading stops at the first word that does not (*stop says
// where; a word of SAMPLE_WORD_CAP bytes or more is refused so, whatever
// its bytes, digits included) or at the end of the file. Plain decimal
// numbers are read in
// blocks and converted without strtod, to the same values. Returns the
// count stored; ferror(f) tells a read error. The position of f afterwards
// is unspecified.
int32_t read_samples(FILE *f, int32_t n, double *x, sample_stop *stop = nullptr);

#endif

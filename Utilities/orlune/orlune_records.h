// orlune's record of one instrument response and the run's limits.
#ifndef ORLUNE_RECORDS_H
#define ORLUNE_RECORDS_H

#include <cstdint>

#include "cpx.h"

enum {
    ORLUNE_MAX_ROOTS = 100,   // zeros, and poles, of one response
    ORLUNE_MAX_FILES = 10000, // rows of the name table
    ORLUNE_PATTERN = 64,      // the selection pattern and its terminator
    ORLUNE_NFREQ = 250        // rows of a modulus file
};

// One response. The run keeps a single record, emptied (zero-filled) for
// every file: nothing of a previous file is kept.
struct resp_header {
    char station[10];              // header line 3
    char channel[10];              // line 6
    char network[4];               // line 4
    char type;                     // line 14, column 51: 'B' Hz, else rad/s
    int32_t start_year, start_day; // line 7
    int32_t end_year, end_day;     // line 8; 2999, 999 for no end
    int32_t nzeros, npoles;        // lines 20, 21
    double Fe;                     // sampling frequency: no line gives it, stays 0
    double fmin, fmax;             // band of the modulus file, Hz, from the channel
    double nfreq;                  // frequencies of the modulus file
    double A0;                     // normalisation factor (line 18), rad/s terms
    double norm_freq;              // normalisation frequency (line 19), printed only
    dcpx zeros[ORLUNE_MAX_ROOTS];  // rad/s once read
    dcpx poles[ORLUNE_MAX_ROOTS];  // rad/s once read
};

#endif

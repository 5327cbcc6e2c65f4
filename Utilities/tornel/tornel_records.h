// tornel's run record: the settings of "tornel.ini", one per run.
#ifndef TORNEL_RECORDS_H
#define TORNEL_RECORDS_H

#include <cstdint>

// Width of tornel's directory, pattern, path and name fields: at most 255
// characters and the terminator. A longer value is refused, never cut.
enum { TORNEL_NAME = 256 };
// Rows of the listing table: traces converted in one run.
enum { TORNEL_MAX_FILES = 5000 };

// The settings of "tornel.ini"; all 0 when it cannot be opened.
typedef struct init {
    int32_t lFrequency; // sampling rate of every WAV header, samples per second
    int iChannel;       // channel count of every WAV header (1)
    int iDigit;         // bits per sample: 16 once tornel.ini is read
    double dHP_Fc;      // high-pass corner, Hz; the filter runs when > 0
    double dLP_Fc;      // low-pass corner, Hz; the filter runs when > 0
    int iLP_order;      // order of the low-pass
    int iHP_order;      // order of the high-pass
} INIT;

#endif

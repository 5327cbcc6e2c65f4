// tornel's configuration file "tornel.ini", read from the working directory.
#ifndef TORNEL_CREAD_FILE_H
#define TORNEL_CREAD_FILE_H

#include "tornel_records.h"

// Name of the configuration file.
#define TORNEL_INI "tornel.ini"
// Highest filter order: TORNEL_MAX_ORDER/2 second-order sections.
enum { TORNEL_MAX_ORDER = 16 };

// Layout: four lines skipped whatever they hold, then eleven tokens
// separated by white space (line ends included): the sampling rate, a
// label, the channel count, a label, the high-pass corner (Hz), a label,
// the low-pass corner (Hz), a label, the high-pass order, a label, the
// low-pass order. Labels are any words; nothing after token 11 is read.
class Cread_file {
public:
    // read_init_file on "tornel.ini" of the working directory.
    int read_file_init(init *pInit);

    // Reads the configuration file at path into *pInit and sets iDigit to
    // 16 (a byte-order mark at its start is skipped). Each value is a whole
    // word: an integer, or a finite number for the corners ("8000Hz",
    // "1S0" and "nan" are no values). A value the file ends before keeps
    // its default, 0 (a line says so). Returns 1; 0 after "pb to open
    // tornel.ini: <reason>" when it cannot be opened; -1, *pInit untouched, after a
    // message naming the file, the line and the token when a value is not
    // a whole word of its kind, a label is a number (a value followed by a
    // second one; after the last value, the next word on its line), the
    // rate is not positive, the channel count is not 1 (only one channel
    // is written), or a filter order is outside 0 to TORNEL_MAX_ORDER, or
    // below 2 while its corner is above 0 (the filter would run no
    // section).
    int read_init_file(const char *path, init *pInit);
};

#endif

// Instrument response correction: the response file (normalisation factor,
// zeros and poles), the transfer function, the response modulus file, and
// the division of an amplitude spectrum by the modulus, then its conversion
// to ground displacement.
#ifndef KORMA_CRESPONSE_H
#define KORMA_CRESPONSE_H

#include <cstdint>
#include <cstdio>

#include "cpx.h"
#include "korma_records.h"

// Most zeros, and most poles, of a response.
enum { RESP_MAX_ROOTS = 100 };

// One instrument response; zeros and poles in rad/s once read.
struct resp_record {
    char station[32];    // header line 3
    char channel[32];    // line 6
    char network[96];    // line 4
    char type;           // line 14, column 51: 'B' Hz, any other rad/s
    char unit;           // line 16: 'V' ("M/S"), 'D' ("M"), 'A' (other)
    int32_t start_year, start_day; // line 7
    int32_t end_year, end_day;     // line 8; 2999, 999 for no end
    int32_t nzeros, npoles;        // lines 20, 21
    int32_t bad_line;    // first of lines 18-21 whose number does not scan whole; 0 none
    double delta;        // sampling interval of the trace, s
    double Fe;           // sampling frequency, 1/delta
    double A0;           // normalisation factor (line 18), rad/s terms
    double norm_freq;    // normalisation frequency (line 19)
    dcpx zeros[RESP_MAX_ROOTS];
    dcpx poles[RESP_MAX_ROOTS];
};

class CResponse {
public:
    // Divides spectrum[1..nptx) (bin i at i Df Hz) by the modulus of the
    // response RESPONSE_DIR/resp_name, writes the modulus file and converts
    // to displacement. Returns 1; every failure ends the run with -1.
    int correct_response(const mm_config *cfg, const station_record *sta, const char *resp_name,
                         int nptx, double Df, double *spectrum);

    // Reads header lines 0-21 of f into *r ('#' lines skipped, a line too
    // short for its column, or blank there, leaves the field as it was); a
    // number of lines 18-21 with text after it ("2.5" as a count, "1.5xyz")
    // is not stored and its line goes into bad_line. For type 'B',
    // A0 *= (2 pi)^(npoles - nzeros). Returns 1.
    int read_resp_header(FILE *f, resp_record *r);

    // Reads the zero and pole tables that follow the header into zeros and
    // poles (both parts x 2 pi for type 'B'), their words across lines, each
    // number whole. Exits -1 (" pb to read ZERO" or " pb to read POLE", then
    // a line naming `path` and the line) on a count outside 0..100, a row
    // the file ends in, or a row word that is no number (an index that is
    // no whole number); with a message naming `path` and the line when a
    // part is not finite.
    void read_resp_poles_zeros(FILE *f, char type, int nzeros, int npoles, dcpx *zeros,
                               dcpx *poles, const char *path);

    // Writes the modulus |H(i Df)| for 1 <= i < nptx to the file at path and
    // divides spectrum[i] by each non-zero modulus. Exits -1 (" pb to open")
    // when the file cannot be created (a link at its name is not followed),
    // (" pb to write") when it cannot be written whole, and before writing a
    // modulus that is not finite (a response whose values overflow).
    void write_response_modulus(const char *path, const resp_record *r,
                                const station_record *sta, int nptx, double Df,
                                double *spectrum, const dcpx *zeros, const dcpx *poles);

    // H(f) = A0 prod(s - z) / prod(s - p), s = 2 pi i f, zeros and poles in
    // rad/s, factors applied in table order.
    dcpx transfer_function(double f, double A0, int nzeros, int npoles, const dcpx *zeros,
                           const dcpx *poles);
};

#endif

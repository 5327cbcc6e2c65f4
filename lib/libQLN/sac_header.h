// SAC trace headers: the summary record the readers fill, the 632-byte
// header of a binary file as stored, its byte reversal and its text dump.
#ifndef QLN_SAC_HEADER_H
#define QLN_SAC_HEADER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "text_fields.h"

// Undefined values of SAC header fields.
#define SAC_UNDEF_INT (-12345)
#define SAC_UNDEF_FLOAT (-12345.0f)
#define SAC_UNDEF_TEXT "-12345"

// Summary of one trace header, filled by the readers; the caller owns it.
struct sac {
    int16_t jj;      // day of the year (NZJDAY)
    int16_t jour;    // day of the month
    int16_t mois;    // month 1-12
    int16_t an;      // year (NZYEAR)
    int16_t hh;      // NZHOUR
    int16_t mm;      // NZMIN
    int16_t ss;      // NZSEC
    int16_t milli;   // NZMSEC
    double sens;     // amplitude scale (SCALE)
    double dt;       // sampling interval, s (DELTA)
    double delta_T;  // begin time B, s: the first sample's offset from the
                     // reference time above (0 for an undefined B)
    double lat;      // STLA
    double lon;      // STLO
    double el;       // STEL
    int32_t npt;     // NPTS
    char ax[8];      // KCMPNM, terminated
    char staname[16]; // KSTNM, terminated
};

// Header words as stored in a binary file: 70 floats, 40 32-bit integers,
// 192 bytes of blank-padded, unterminated text.
struct sac_bin_header {
    float fval[70];
    int32_t ival[40];
    char kval[192];
};
static_assert(sizeof(float) == 4, "SAC floats are 32-bit IEEE 754");
static_assert(sizeof(sac_bin_header) == 632, "a SAC binary header is 632 bytes");
static_assert(offsetof(sac_bin_header, ival) == 280, "integer words start at byte 280");
static_assert(offsetof(sac_bin_header, kval) == 440, "text fields start at byte 440");

// Indices of the float words used here.
enum sac_float_word {
    SAC_DELTA = 0, SAC_DEPMIN = 1, SAC_DEPMAX = 2, SAC_SCALE = 3, SAC_ODELTA = 4,
    SAC_B = 5, SAC_E = 6, SAC_O = 7, SAC_A = 8,
    SAC_STLA = 31, SAC_STLO = 32, SAC_STEL = 33, SAC_STDP = 34,
    SAC_EVLA = 35, SAC_EVLO = 36, SAC_EVEL = 37, SAC_EVDP = 38, SAC_MAG = 39,
    SAC_DIST = 50, SAC_AZ = 51, SAC_BAZ = 52, SAC_GCARC = 53,
    SAC_CMPAZ = 57, SAC_CMPINC = 58
};

// Indices of the integer words used here.
enum sac_int_word {
    SAC_NZYEAR = 0, SAC_NZJDAY = 1, SAC_NZHOUR = 2, SAC_NZMIN = 3, SAC_NZSEC = 4,
    SAC_NZMSEC = 5, SAC_NVHDR = 6, SAC_NORID = 7, SAC_NEVID = 8, SAC_NPTS = 9,
    SAC_IFTYPE = 15, SAC_IDEP = 16, SAC_IZTYPE = 17, SAC_LEVEN = 35
};

// Offsets of text fields in kval (header byte minus 440) and their widths.
enum sac_text_field {
    SAC_KSTNM = 0, SAC_KEVNM = 8, SAC_KHOLE = 24, SAC_KO = 32, SAC_KA = 40,
    SAC_KCMPNM = 160, SAC_KNETWK = 168, SAC_KDATRD = 176, SAC_KINST = 184
};
#define SAC_KEVNM_WIDTH 16
#define SAC_TEXT_WIDTH 8 // every other text field

// A header with every field undefined (-12345, -12345.0, "-12345" padded
// with blanks), in the host's byte order.
extern const sac_bin_header sac_header_undefined;

// Header checks made where a header is read. NPTS: 0 or more and, when
// capacity >= 0 (samples the rest of the file can hold), at most capacity.
bool sac_npts_usable(int32_t npts, long long capacity);
// SCALE: a finite number, neither 0 nor the undefined -12345 (samples are
// divided by it). sac_scale_problem gives null for a usable SCALE, else the
// reason: "SCALE is 0", "SCALE is undefined (-12345)" or "SCALE is not a
// finite number".
bool sac_scale_usable(double scale);
const char *sac_scale_problem(double scale);

// Reads a numeric header line of a SAC alphanumeric file (lines 1 to 22),
// text[0..len), into its five fields: FIELD_DOUBLE or FIELD_FLOAT on a
// float line (1-14), FIELD_INT32 on an integer line (15-22). The line holds
// its five numbers and nothing after them: a sixth value is refused. Its
// words split as word_rule::number_columns splits them (numbers that fill
// their columns touch at a sign, blanks and tabs part the others); an
// integer line whose words do not give its five integers is read again by
// its five fields of 10 columns, as the published layout places them (each
// integer ending at its field's last column, as "%10d" writes it), so that
// a value of 10 digits that fills its field (NEVID 1234567890) reads with
// nothing between it and the value before. Returns the number of
// fields stored before the first that fails (5 when all were); *bad
// receives the word at fault, one that does not read or the first after
// the five values, and is empty when the line ends before its fields. The
// line reads when 5 comes back with *bad empty. The one rule of KORMA's,
// tornel's and the library's readers.
int scan_sac_number_line(const char *text, size_t len, const text_field fields[5],
                         std::string *bad);

// Byte order of a binary file. The readers reverse every number, so they
// take files in the order opposite to this machine's. A header whose
// version word NVHDR reads 6 as stored (stored_nvhdr, before any reversal)
// comes from a file in this machine's own order: reversed, it would read
// 100663296.
bool sac_stored_in_host_order(int32_t stored_nvhdr);
// "little-endian" or "big-endian": this machine's order, or the other one.
const char *host_byte_order();
const char *opposite_byte_order();

// Reverses in place the bytes of the 70 float and 40 integer words of hdr;
// the text bytes stay. Prints " swapping the header". Twice restores hdr.
void swap_header_sac(sac_bin_header *hdr);

// Writes the numeric words of hdr as text to out: 14 lines of floats
// ("%f ") in the fixed irregular grouping, then 8 lines of 5 integers
// ("%ld "). Prints " printing the header" on standard output.
void print_header_sac(FILE *out, const sac_bin_header *hdr);

#endif

// Fields of text files: whole lines, numbers and words scanned from a line,
// and bounded copies of fixed-width text. Blanks, tabs and '\r' are all
// white space, so a file written with CRLF line ends reads the same.
#ifndef QLN_TEXT_FIELDS_H
#define QLN_TEXT_FIELDS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Reads the next line of f whole into line, without its "\n" or "\r\n".
// Returns false at the end of the file when nothing was left to read.
bool read_text_line(FILE *f, std::string &line);

// Skips a UTF-8 byte-order mark ("\xEF\xBB\xBF", which some editors
// write) at the current position of f, the start of a text file: the file
// then reads as if it were not there. Anything else is left unread. True
// when a mark was skipped.
bool skip_byte_order_mark(FILE *f);

// Bytes left in f after its current position; -1 when that is not known
// (f is not a regular file). Bounds a count that a header announces.
long long bytes_left(FILE *f);

// Each skips white space, converts one field at *pos (stopping where the
// number stops, as scanf does), moves *pos past it and returns true; false,
// with *pos left, when the field does not convert.
bool scan_double(const char **pos, double *value);
bool scan_float(const char **pos, float *value);
// An integer outside the int32 range fails, unless saturate is set, which
// clamps it to the range.
bool scan_int32(const char **pos, int32_t *value, bool saturate = false);
// The next word (characters up to white space), copied bounded into dst of
// dst_size bytes.
bool scan_word(const char **pos, char *dst, size_t dst_size);

// Converts the whole of text to a finite number: blanks around it allowed,
// nothing else. False for an empty text, text after the number, a number
// that does not fit a double, nan or inf.
bool whole_double(const char *text, double *value);

// Converts the whole of text to a decimal integer within the int32 range:
// blanks around it allowed, nothing else ("2.5", "3x" and "" are refused).
// False, *value unchanged, otherwise.
bool whole_int32(const char *text, int32_t *value);

// The next word of text at *pos (white space skipped) as a whole number:
// whole_double's or whole_int32's rule applied to the word, which ends at
// white space or at the end of the text ("1.5x", "2,5", "2.5" as an
// integer, nan are refused; a word of 64 characters or more too). Moves
// *pos past the word and returns true; false, *pos and *value unchanged,
// when there is no word or it does not convert.
bool next_whole_double(const char **pos, double *value);
bool next_whole_int32(const char **pos, int32_t *value);

// The text of line from column col (0-based) on; null when the line ends
// before it: a line too short for a field leaves the field unread.
const char *text_at_column(const std::string &line, size_t col);

// Scans "year,day" at text as "%d,%d" does: the year, then the day only when
// a comma follows the year at once. Returns the number of values stored
// (0 to 2); a null text (a missing field) stores nothing.
int scan_year_day(const char *text, int32_t *year, int32_t *day);

// One field of a line for scan_fields: its kind and where it goes (dst
// points to a double, float, int32_t, or a char buffer of `size` bytes).
enum text_field_kind { FIELD_DOUBLE, FIELD_FLOAT, FIELD_INT32, FIELD_LEADING_INT32, FIELD_WORD };
struct text_field {
    text_field_kind kind;
    void *dst;
    size_t size;
};

// Scans the fields of text in order (FIELD_LEADING_INT32 saturates, for a
// text that only has to start with an integer) until one fails.
// Returns the number of fields stored, like sscanf without its EOF.
int scan_fields(const char *text, const text_field *fields, int n);

// True when text holds nothing but white space (or nothing at all).
bool is_blank_text(const char *text);

// One field at *pos converted as scan_fields converts it, taken only when
// its word ends there (white space or the end of the text follows): "2.5"
// is no FIELD_INT32, "1.5xyz" no FIELD_DOUBLE (nan and inf are numbers
// here). Moves *pos past it and returns true; false, with the field and
// *pos untouched, otherwise.
bool scan_field_word(const char **pos, const text_field &field);

// Copies the fixed-width text src[0..src_len) (stopping at a NUL) into dst
// of dst_size bytes without leading and trailing blanks, always terminated.
// Returns 1 when it fit, 0 when it was cut to dst_size - 1 characters.
int copy_text_field(char *dst, size_t dst_size, const char *src, size_t src_len);

// Copies src into dst of `size` bytes, always terminated. Returns true when
// src fits whole, false when it had to be cut.
bool copy_text(char *dst, size_t size, const char *src);

// text[0..len) as it may be echoed to a terminal: every control byte but
// the tab (NUL, ESC, DEL, CR...) written as "\0" or "\xHH", a backslash
// as it stands, so that a file read and echoed never drives the terminal.
std::string printable_text(const char *text, size_t len);
std::string printable_text(const char *text);

// True when text may stand in an output file name: it holds no "/" and is
// not "..".
bool is_name_part(const char *text);

// printf's digits of a (finite, not negative) written into out (at least
// 32 bytes), without sign or padding: fixed_digits as "%.<prec>f",
// sci_digits as "%.<prec>e" with `letter` ('e' or 'E') as the exponent's
// letter. Each returns the length written, or -1 when it cannot place the
// digits exactly by one scaling (a precision past 9 or 8, a value within
// 1e-6 of a rounding tie, a magnitude out of its range): the caller then
// converts exactly.
int fixed_digits(char *out, double a, int prec);
int sci_digits(char *out, double a, int prec, char letter);

// Writes x into buf (at least 32 bytes, width at most 31) exactly as
// printf's "%*E" does with that width (6 decimals, upper-case exponent of
// at least two digits) and returns the length: a faster form for long
// columns of numbers.
int format_E(char *buf, double x, int width);

// Writes x into buf of `size` bytes exactly as printf's "%<flags><width>.
// <prec>f" does (snprintf's cut and result included), the flags being "+"
// with plus and "0" with zero: a faster form for lines of many numbers.
int format_f(char *buf, size_t size, double x, int width, int prec, bool plus, bool zero);

#endif

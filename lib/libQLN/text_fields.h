// Fields of text files: whole lines, numbers and words scanned from a line,
// and bounded copies of fixed-width text. Blanks, tabs and '\r' are all
// white space, so a file written with CRLF line ends reads the same.
#ifndef QLN_TEXT_FIELDS_H
#define QLN_TEXT_FIELDS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// Words and numbers of text. A word is a run of bytes other than white
// space (blank, tab, line feed, vertical tab, form feed, carriage return);
// a NUL byte belongs to its word.
//
// A number is decimal: an optional sign, digits with an optional decimal
// point (one digit at least, before or after it), an optional exponent
// ("e" or "E", an optional sign, digits). "nan", "inf" and "infinity" (any
// case, signed or not) are numbers that are not finite; hexadecimal and
// every other form are no numbers. A number too small for its type reads
// as its nearest value (a subnormal or zero, as a writer's rounding gave
// it); one too large for its type is not finite ("out of range").
//
// Where numbers stand in fixed columns, as in the numeric lines of a SAC
// alphanumeric file (header lines 1-22 and the samples), a number that
// fills its column touches the one before it: there a number also ends
// where the next begins with its sign ("1.0E+00-2.2E+04" holds two
// numbers, "5-3" too). A sign right after a letter belongs to its word
// (an exponent's, "1.5e-05"; "1.0D+00" is one word, no number, refused and
// shown whole), unless the word is "nan", "inf" or "infinity". Nowhere
// else: a configuration value, a name, a command-line argument is one
// word, whatever signs it holds.
enum class word_rule {
    blanks,        // words end at white space only
    number_columns // ... and where a sign begins the next number
};

// The next word of text[0..len) from *at on, by rule: its start and
// length; *at moves past it. False when only white space is left.
bool next_word(const char *text, size_t len, size_t *at, size_t *start, size_t *n,
               word_rule rule = word_rule::blanks);

// The words of line, by rule.
std::vector<std::string> text_words(const std::string &line, word_rule rule = word_rule::blanks);

// How a word reads as a number.
enum class number_scan {
    finite,     // a finite number (an underflow read as its nearest value)
    not_finite, // nan, inf, or a number too large for the type
    not_number  // anything else
};

// The whole word s[0..n) as a number of the type (strtod's or strtof's
// value in the C locale); *value is set unless it is no number.
number_scan word_number(const char *s, size_t n, double *value);
number_scan word_number(const char *s, size_t n, float *value);

// The whole word s[0..n) as a decimal integer (an optional sign, digits)
// within the int32 range; false, *value unchanged, otherwise.
bool word_int32(const char *s, size_t n, int32_t *value);

// What a message says of a word that did not read as a finite number:
// "is not a finite number" or "is not a number".
const char *number_fault(number_scan scan);

// The whole of text as one finite number (above): blanks around it
// allowed, nothing else. False, *value unchanged, for an empty text, text
// after the number, hexadecimal, nan, inf or a number too large for a
// double; an underflow reads as its nearest value. A std::string holding a
// NUL byte is refused.
bool whole_double(const char *text, double *value);
bool whole_double(const std::string &text, double *value);

// The whole of text as a decimal integer within the int32 range: blanks
// around it allowed, nothing else ("2.5", "3x", "0x10" and "" are
// refused). False, *value unchanged, otherwise.
bool whole_int32(const char *text, int32_t *value);
bool whole_int32(const std::string &text, int32_t *value);

// The next word of text at *pos (white space skipped, words as
// word_rule::blanks splits them) as a whole finite number: "1.5x", "2,5",
// "0x10" and nan are refused. Moves *pos past the word and returns true;
// false, *pos and *value unchanged, when there is no word or it does not
// convert.
bool next_whole_double(const char **pos, double *value);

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

// Scans the numbers of a numeric line text[0..len) (word_rule::
// number_columns) into fields of kind FIELD_DOUBLE, FIELD_FLOAT or
// FIELD_INT32, each a whole number (the FIELD_INT32 ones whole integers);
// a number that is not finite is stored as it reads. Returns the number of
// fields stored before the first that fails. *bad receives the word at
// fault: the one that does not read, or the first word after the last
// field; empty when the line ends before its fields or holds nothing more.
int scan_number_fields(const char *text, size_t len, const text_field *fields, int n,
                       std::string *bad);

// True when text holds nothing but white space (or nothing at all).
bool is_blank_text(const char *text);

// How the text of a line from a fixed column on reads as one number.
enum class column_number {
    absent,   // the line ends before the column, or holds only blanks there
    read,     // one whole number with blanks around it: stored in the field
    not_whole // anything else ("2.5" as a count, "1.5xyz", "1 2"); the field
              // is left as it was
};

// The text of line from column col (0-based) to its end as one number
// into field, of kind FIELD_DOUBLE, FIELD_FLOAT or FIELD_INT32: a number
// for the first two (nan and inf are numbers here, hexadecimal is not), a
// whole integer within the int32 range for the third ("99999999999" is
// none). The numbers of the response files' header, KORMA's and orlune's,
// read this way.
column_number number_at_column(const std::string &line, size_t col, const text_field &field);

// The next word at *pos (as next_whole_double takes it) into field: a
// number for FIELD_DOUBLE and FIELD_FLOAT (nan and inf are numbers here,
// hexadecimal is not), a whole integer for FIELD_INT32, the same clamped to
// the int32 range for FIELD_LEADING_INT32 (a count too large stays too
// large), the word for FIELD_WORD. "2.5" is no integer, "1.5xyz" no
// number. Moves *pos past it and returns true; false, with the field and
// *pos untouched, otherwise.
bool scan_field_word(const char **pos, const text_field &field);

// Copies the fixed-width text src[0..src_len) (stopping at a NUL) into dst
// of dst_size bytes without leading and trailing blanks, always terminated.
// Returns 1 when it fit, 0 when it was cut to dst_size - 1 characters.
int copy_text_field(char *dst, size_t dst_size, const char *src, size_t src_len);

// Copies src into dst of `size` bytes, always terminated. Returns true when
// src fits whole, false when it had to be cut.
bool copy_text(char *dst, size_t size, const char *src);

// text[0..len) as it may be echoed to a terminal or a log: valid UTF-8
// text, which never drives the terminal, and reads back to one text only.
// Valid UTF-8 sequences pass as they stand (2 to 4 bytes, no overlong
// form, no surrogate, nothing above U+10FFFF), and so does the tab; a NUL
// is written "\0" and a backslash "\\"; every other control (below 0x20,
// DEL, and the C1 controls U+0080-U+009F), the invisible U+FEFF and every
// byte that is not part of a valid sequence is written "\xhh" (each byte
// of it).
std::string printable_text(const char *text, size_t len);
std::string printable_text(const char *text);

// The first control character of text[0..len): a byte below 0x20 (the tab
// included), DEL, a C1 control U+0080-U+009F in UTF-8 (C2 80 to C2 9F), or
// a byte 0x80-0x9F outside a valid UTF-8 sequence (Latin-1's C1
// controls). Stores its offset and length in bytes (1 or 2) and returns
// true; false when there is none. Every other byte is accepted, Latin-1
// letters and other text that is not UTF-8 included.
bool find_control_character(const char *text, size_t len, size_t *at, size_t *n);

// True when text[0..len) is valid UTF-8 (printable_text's sequences),
// whatever characters it holds.
bool is_utf8_text(const char *text, size_t len);

// What a refusal says of a name or path that holds a control character:
// "holds a control character (\x1b at byte 5)", its bytes escaped and its
// place counted from 1; "" when text holds none (find_control_character).
std::string control_character_fault(const char *text);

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

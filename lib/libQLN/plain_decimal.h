// Plain decimal numbers ("-?D+(.D*)?([eE][+-]?D+)?") read without strtod
// where one rounding gives strtod's result: the fast path of the readers of
// long columns of numbers, which hand every other text to the standard
// conversion.
#ifndef QLN_PLAIN_DECIMAL_H
#define QLN_PLAIN_DECIMAL_H

#include <cstddef>
#include <cstdint>

// How the text at the start of a buffer scans.
enum class number_form {
    plain, // a plain decimal number, then white space or the text's end
    other, // anything else: the standard conversion's to read
    cut    // may go on past the text held
};

// A plain number as scanned: value = (neg ? -1 : 1) digits x 10^exp10.
struct plain_decimal {
    uint64_t digits; // the digits as one integer, exact when count <= 19
    int count;       // how many digits (20 for more than 19)
    int exp10;
    bool neg;
    size_t used; // length of the number's text
};

// Scans s[0..len) for a plain number followed by white space (as scanf
// skips it in the C locale) or by the end of the text. With final unset, a
// number reaching the end of the text, or an exponent mark there, is cut
// (more text may follow); with final set the end of the text ends it.
number_form scan_plain_decimal(const char *s, size_t len, bool final, plain_decimal *d);

// The value of d when its digits and its power of ten are both exact in a
// double (at most 19 digits worth at most 2^53, |exp10| <= 22): one
// product or quotient, rounded once, as strtod rounds. False otherwise,
// and always where double arithmetic is carried in a wider format
// (FLT_EVAL_METHOD other than 0, as on x87), whose double rounding could
// differ from strtod in the last bit.
bool exact_decimal_value(const plain_decimal &d, double *value);

// The same in single precision, as strtof rounds: digits worth at most
// 2^24 and |exp10| <= 10.
bool exact_float_value(const plain_decimal &d, float *value);

#endif

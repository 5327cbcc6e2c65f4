// Words of tornel's text inputs (trace headers and samples, tornel.ini) and
// the whole-word numbers read from them: a number is a word that converts
// whole, never the start of one ("12O", "8000Hz", "1.2.3" are no numbers).
#ifndef TORNEL_WORDS_H
#define TORNEL_WORDS_H

#include <cstdint>
#include <string>
#include <vector>

// The words of line: the runs of bytes between blanks, tabs, carriage
// returns and other white space. A NUL byte is part of a word.
std::vector<std::string> text_words(const std::string &line);

// The word as a whole decimal integer within the int32 range; false, *v
// unchanged, otherwise.
bool whole_int32(const std::string &word, int32_t *v);

// The word as a whole finite number (lib whole_double); false, *v
// unchanged, otherwise.
bool whole_real(const std::string &word, double *v);

// Why whole_real refused the word: "is not a finite number" when it
// converts whole to a value out of range, nan or inf, else "is not a number".
const char *real_fault(const std::string &word);

// The word for a message: in double quotes, its control bytes escaped
// (printable_text), cut after 40 bytes with "...".
std::string quoted_word(const std::string &word);

#endif

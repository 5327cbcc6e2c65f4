// Words of tornel's text inputs (trace headers and samples, tornel.ini) as
// its messages show them. The words and the whole-word numbers read from
// them are the library's (text_fields.h: text_words, word_number,
// whole_double, whole_int32): a number is a word that converts whole, never
// the start of one ("12O", "8000Hz", "1.2.3" are no numbers).
#ifndef TORNEL_WORDS_H
#define TORNEL_WORDS_H

#include <string>

// Why whole_double refused the word: "is not a finite number" when it
// reads whole as nan, inf or a number too large for a double, else "is not
// a number".
const char *real_fault(const std::string &word);

// The word for a message: in double quotes, its control bytes and what is
// not UTF-8 text escaped (printable_text), cut after 40 bytes with "...".
std::string quoted_word(const std::string &word);

#endif

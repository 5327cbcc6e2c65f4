// The words of KORMA's model files and response tables, read one after the
// other across lines (numbers there may be spread over lines at will), each
// with the line it stands on, and the numbers among them read whole: the
// library's words and numbers (text_fields.h) over a file.
#ifndef KORMA_WORDS_H
#define KORMA_WORDS_H

#include <cstdint>
#include <cstdio>
#include <string>

// What next_number met.
enum word_kind {
    WORD_NUMBER,     // a word that converts whole to a finite number
    WORD_NOT_FINITE, // a word that converts whole, but to nan, inf or out of range
    WORD_TEXT,       // any other word ("1.5x", "2,5", "A")
    WORD_END         // no word left in the file
};

class file_words {
public:
    // Words of f from its current position, the start of line `line`
    // (counted from 1).
    explicit file_words(FILE *f, int line = 1);

    // The next word into word; false at the end of the file.
    bool next(std::string &word);

    // The next word as a number into *value (set for WORD_NUMBER only).
    word_kind next_number(double *value);

    // The next word as a whole decimal integer within the int32 range into
    // *value: WORD_NUMBER, WORD_TEXT for any other word, or WORD_END.
    word_kind next_int32(int32_t *value);

    // True when nothing but white space is left in the file; otherwise
    // line() is then the line of the word that follows.
    bool at_end();

    // The last word read ("" at the end), and the line it stands on (the
    // last line of the file once it ended).
    const std::string &word() const { return word_; }
    int line() const { return line_; }

private:
    // Moves to the next word, reading lines as needed; false at the end.
    bool to_word();

    FILE *f_;
    std::string text_;   // the current line
    size_t pos_ = 0;     // where the next word is looked for in text_
    int line_;           // number of text_
    bool started_ = false;
    std::string word_;
};

#endif

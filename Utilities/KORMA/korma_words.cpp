/*
 * Splits a file into words across lines: to_word reads lines until one holds a word past pos_,
 * next takes that word and moves pos_ on, and the number readers then classify it.
 */
#include "korma_words.h"

#include <cstdint>

#include "text_fields.h"

// Starts one below, since to_word counts every line it reads, the first one included.
file_words::file_words(FILE *f, int line) : f_(f), line_(line - 1)
{
}

bool file_words::to_word()
{
    for (;;) {
        size_t at = pos_, start = 0, n = 0;
        // Scans from a copy of pos_, so it only looks: pos_ stays before the word for next to
        // take.
        if (started_ && next_word(text_.data(), text_.size(), &at, &start, &n))
            return true;
        if (!read_text_line(f_, text_))
            return false;
        started_ = true;
        pos_ = 0;
        line_++;
    }
}

bool file_words::next(std::string &word)
{
    word_.clear();
    size_t start = 0, n = 0;
    if (to_word() && next_word(text_.data(), text_.size(), &pos_, &start, &n))
        word_.assign(text_, start, n);
    word = word_;
    return !word_.empty();
}

word_kind file_words::next_number(double *value)
{
    std::string w;
    if (!next(w))
        return WORD_END;
    double v = 0.0;
    switch (word_number(w.data(), w.size(), &v)) {
    case number_scan::finite:
        *value = v;
        return WORD_NUMBER;
    case number_scan::not_finite:
        return WORD_NOT_FINITE;
    default:
        return WORD_TEXT;
    }
}

word_kind file_words::next_int32(int32_t *value)
{
    std::string w;
    if (!next(w))
        return WORD_END;
    return word_int32(w.data(), w.size(), value) ? WORD_NUMBER : WORD_TEXT;
}

bool file_words::at_end()
{
    return !to_word();
}

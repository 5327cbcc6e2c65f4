#include "korma_words.h"

#include <cstdint>
#include <cstdlib>

#include "text_fields.h"

file_words::file_words(FILE *f, int line) : f_(f), line_(line - 1)
{
}

bool file_words::to_word()
{
    for (;;) {
        if (started_ && !is_blank_text(text_.c_str() + pos_))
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
    if (!to_word()) {
        word.clear();
        return false;
    }
    // A buffer as long as the rest of the line: a word is never cut.
    buf_.resize(text_.size() - pos_ + 1);
    const char *p = text_.c_str() + pos_;
    scan_word(&p, buf_.data(), buf_.size());
    pos_ = static_cast<size_t>(p - text_.c_str());
    word_ = buf_.data();
    word = word_;
    return true;
}

word_kind file_words::next_number(double *value)
{
    std::string w;
    if (!next(w))
        return WORD_END;
    if (whole_double(w.c_str(), value))
        return WORD_NUMBER;
    // Converted to its end, the word is a number out of a double's finite
    // range (nan, inf, 1e999).
    char *end = nullptr;
    strtod(w.c_str(), &end);
    return end != w.c_str() && *end == '\0' ? WORD_NOT_FINITE : WORD_TEXT;
}

word_kind file_words::next_int32(int32_t *value)
{
    std::string w;
    if (!next(w))
        return WORD_END;
    int32_t v = 0;
    if (!whole_int32(w.c_str(), &v))
        return WORD_TEXT;
    *value = v;
    return WORD_NUMBER;
}

bool file_words::at_end()
{
    return !to_word();
}

/*
 * Builds message text for words: why one is no number, and a quoted, escaped, shortened form.
 */
#include "tornel_words.h"

#include "text_fields.h"

const char *real_fault(const std::string &word)
{
    double v = 0.0;
    // The parsed value in v is discarded; only the fault of the status is returned.
    return number_fault(word_number(word.data(), word.size(), &v));
}

std::string quoted_word(const std::string &word)
{
    const size_t shown = word.size() > 40 ? 40 : word.size();
    return "\"" + printable_text(word.data(), shown) + (shown < word.size() ? "...\"" : "\"");
}

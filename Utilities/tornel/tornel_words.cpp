#include "tornel_words.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "text_fields.h"

namespace {

// White space between words; a NUL byte is not.
bool blank(char c)
{
    return c != '\0' && isspace(static_cast<unsigned char>(c));
}

} // namespace

std::vector<std::string> text_words(const std::string &line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i]))
            i++;
        const size_t from = i;
        while (i < line.size() && !blank(line[i]))
            i++;
        if (i > from)
            words.push_back(line.substr(from, i - from));
    }
    return words;
}

bool whole_int32(const std::string &word, int32_t *v)
{
    if (word.empty() || word.find('\0') != std::string::npos)
        return false;
    char *end = nullptr;
    errno = 0;
    const long long n = strtoll(word.c_str(), &end, 10);
    if (end != word.c_str() + word.size() || blank(word[0]) || errno == ERANGE
        || n < INT32_MIN || n > INT32_MAX)
        return false;
    *v = static_cast<int32_t>(n);
    return true;
}

bool whole_real(const std::string &word, double *v)
{
    if (word.empty() || word.find('\0') != std::string::npos)
        return false;
    return whole_double(word.c_str(), v);
}

const char *real_fault(const std::string &word)
{
    char *end = nullptr;
    if (!word.empty() && word.find('\0') == std::string::npos) {
        strtod(word.c_str(), &end);
        if (end == word.c_str() + word.size())
            return "is not a finite number";
    }
    return "is not a number";
}

std::string quoted_word(const std::string &word)
{
    const size_t shown = word.size() > 40 ? 40 : word.size();
    return "\"" + printable_text(word.data(), shown) + (shown < word.size() ? "...\"" : "\"");
}

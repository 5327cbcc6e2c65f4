// The library's words, numbers and echoes (text_fields.h) on arbitrary
// bytes: the words of either rule cover every byte but white space, in
// order; a word read as a number has strtod's value; an echo is valid UTF-8
// text with no control but the tab and no U+FEFF, reads back to the text it
// came from, and text that already is such text, without a backslash,
// passes as it stands; a control character found lies in the text, and
// none is found in valid text without one.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <string>

#include "fuzz_support.h"
#include "text_fields.h"

namespace {

bool blank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The code points of text, decoded by iconv; false when text is not valid
// UTF-8.
bool utf8_code_points(const std::string &text, std::u32string *points)
{
    static iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
    fuzz_require(cd != reinterpret_cast<iconv_t>(-1), "no UTF-8 decoder");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string in = text;
    points->assign(text.size() + 1, U'\0');
    char *src = &in[0];
    size_t left = in.size();
    char *dst = reinterpret_cast<char *>(&(*points)[0]);
    size_t room = points->size() * sizeof(char32_t);
    if (iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1))
        return false;
    points->resize(points->size() - room / sizeof(char32_t));
    return true;
}

bool control(char32_t c)
{
    return (c < 0x20 && c != U'\t') || (c >= 0x7f && c <= 0x9f);
}

// An echo read back: "\\0", "\\\\" and "\\xhh" give their byte, anything
// else stands for itself. False for a backslash that starts no escape.
bool unescape(const std::string &shown, std::string *raw)
{
    raw->clear();
    for (size_t i = 0; i < shown.size(); i++) {
        if (shown[i] != '\\') {
            raw->push_back(shown[i]);
            continue;
        }
        if (i + 1 < shown.size() && (shown[i + 1] == '0' || shown[i + 1] == '\\')) {
            raw->push_back(shown[i + 1] == '0' ? '\0' : '\\');
            i++;
            continue;
        }
        if (i + 3 >= shown.size() || shown[i + 1] != 'x' || !isxdigit(static_cast<unsigned char>(shown[i + 2]))
            || !isxdigit(static_cast<unsigned char>(shown[i + 3])))
            return false;
        raw->push_back(static_cast<char>(strtol(shown.substr(i + 2, 2).c_str(), nullptr, 16)));
        i += 3;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    for (word_rule rule : {word_rule::blanks, word_rule::number_columns}) {
        std::string joined, bare;
        for (const std::string &w : text_words(text, rule)) {
            fuzz_require(!w.empty(), "an empty word");
            for (char c : w)
                fuzz_require(!blank(c), "white space inside a word");
            joined += w;
            double d = 0.0;
            const number_scan scan = word_number(w.data(), w.size(), &d);
            if (scan != number_scan::not_number) {
                const double want = strtod(w.c_str(), nullptr);
                fuzz_require(memcmp(&d, &want, sizeof d) == 0 || (std::isnan(d) && std::isnan(want)),
                             "a number that is not strtod's");
                fuzz_require((scan == number_scan::finite) == std::isfinite(d),
                             "finite told wrong");
            }
            int32_t n = 0;
            if (word_int32(w.data(), w.size(), &n)) {
                char *end = nullptr;
                fuzz_require(strtoll(w.c_str(), &end, 10) == n && end == w.c_str() + w.size()
                                 && w.find_first_not_of("+-0123456789") == std::string::npos,
                             "an integer that is not strtoll's");
            }
        }
        for (char c : text)
            if (!blank(c))
                bare += c;
        fuzz_require(joined == bare, "words that do not cover the text");
    }

    const std::string shown = printable_text(text.data(), text.size());
    std::u32string points;
    fuzz_require(utf8_code_points(shown, &points), "an echo that is not UTF-8");
    for (char32_t c : points)
        fuzz_require(!control(c) && c != 0xFEFF, "a control or invisible character echoed");
    std::string back;
    fuzz_require(unescape(shown, &back) && back == text, "an echo that reads back otherwise");
    std::u32string raw;
    bool plain = utf8_code_points(text, &raw);
    for (char32_t c : raw)
        plain = plain && !control(c) && c != 0 && c != U'\\' && c != 0xFEFF;
    if (plain)
        fuzz_require(shown == text, "valid text changed by its echo");

    // A control character found lies inside the text; valid text without
    // one has none found.
    size_t at = 0, n = 0;
    const bool found = find_control_character(text.data(), text.size(), &at, &n);
    fuzz_require(!found || (n >= 1 && n <= 2 && at + n <= text.size()), "a control outside the text");
    bool clean = utf8_code_points(text, &raw);
    for (char32_t c : raw)
        clean = clean && !control(c) && c != U'\t' && c != 0;
    if (clean)
        fuzz_require(!found, "a control character found in text without one");
    return 0;
}

#include "Cread_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "safe_files.h"
#include "text_fields.h"
#include "tornel_words.h"

namespace {

const int skipped_lines = 4;
// A word longer than this is no value of tornel.ini.
const size_t longest_word = TORNEL_NAME - 1;

// tornel.ini read a word at a time, counting its lines (from 1).
struct ini_words {
    FILE *f;
    int line;

    // The next white-space-delimited word into word, *at its line; a
    // word longer than longest_word is marked by one more character. False
    // at the end of the file.
    bool next(std::string &word, int *at)
    {
        word.clear();
        int c;
        while ((c = fgetc(f)) != EOF && c != '\0' && isspace(c))
            if (c == '\n')
                line++;
        *at = line;
        for (; c != EOF && (c == '\0' || !isspace(c)); c = fgetc(f))
            if (word.size() <= longest_word)
                word.push_back(static_cast<char>(c));
        if (c == '\n')
            line++;
        return !word.empty();
    }
};

// The value words in file order; each is followed by a label.
enum value_kind { VALUE_INT, VALUE_DOUBLE };
struct value_token {
    const char *what;
    value_kind kind;
};
const value_token values[] = {{"sampling rate", VALUE_INT},    {"channel count", VALUE_INT},
                              {"high-pass corner", VALUE_DOUBLE}, {"low-pass corner", VALUE_DOUBLE},
                              {"high-pass order", VALUE_INT},  {"low-pass order", VALUE_INT}};
const int value_count = static_cast<int>(sizeof values / sizeof values[0]);

// True when the word read where value i's label stands is a number: a
// value followed by a second one ("4 6 low_pass_order"), of which only the
// first would count. False after a message naming the value.
bool label_is_number(const char *path, int i, const std::string &value, int line,
                     const std::string &label)
{
    double d = 0;
    if (!whole_double(label, &d))
        return false;
    printf(" pb to read the %s (token %d) in %s line %d: %s is followed by the number %s where "
           "its label stands (one value, then its label)\n",
           values[i].what, 2 * i + 1, path, line, quoted_word(value).c_str(),
           quoted_word(label).c_str());
    return true;
}

// Reads the value words (and the labels between them) of the file into
// ints and doubles, in order, and the line of each into lines (0 for a
// value the file ends before: it keeps its default, 0). *given receives
// the number of values the file holds. Returns false after a message
// naming the file, the line and the word when a value is not a whole
// number of its kind (an integer, or a finite number), or when a label
// is a number (after the last value: the next word on its line).
bool read_values(ini_words &in, const char *path, int ints[], double doubles[], int lines[],
                 int *given)
{
    std::string word, value;
    int ni = 0, nd = 0, at = 0;
    *given = 0;
    for (int i = 0; i < value_count; i++) {
        const bool is_int = values[i].kind == VALUE_INT;
        lines[i] = 0;
        if (i > 0 && !in.next(word, &at))
            return true;
        if (i > 0 && label_is_number(path, i - 1, value, lines[i - 1], word))
            return false;
        if (!in.next(word, &at))
            return true;
        int32_t n = 0;
        double d = 0;
        const bool whole = word.size() <= longest_word
                           && (is_int ? whole_int32(word, &n) : whole_double(word, &d));
        if (!whole) {
            printf(" pb to read the %s (token %d) in %s line %d: %s %s\n", values[i].what,
                   2 * i + 1, path, at, quoted_word(word).c_str(),
                   word.size() > longest_word ? "is longer than 255 characters"
                   : is_int                   ? "is not a whole number"
                                              : real_fault(word));
            return false;
        }
        if (is_int)
            ints[ni++] = n;
        else
            doubles[nd++] = d;
        lines[i] = at;
        *given = i + 1;
        value = word;
    }
    const int last = value_count - 1;
    return !(in.next(word, &at) && at == lines[last]
             && label_is_number(path, last, value, lines[last], word));
}

// What a message says of value i (its line, 0 when the file ends before
// it): "the <what> (token T) in <path> line N is <value>", or "<path> ends
// before the <what> (token T)".
std::string value_at(const char *path, int i, int line, const std::string &value)
{
    const std::string token = " (token " + std::to_string(2 * i + 1) + ")";
    if (line == 0)
        return std::string(path) + " ends before the " + values[i].what + token;
    return std::string("the ") + values[i].what + token + " in " + path + " line "
           + std::to_string(line) + " is " + value;
}

// The filter orders (high-pass, low-pass) against their corners: each
// order lies in 0..TORNEL_MAX_ORDER, and one whose corner is above 0 (the
// filter runs) is at least 2, as order/2 second-order sections are run.
// False after a message naming the first order refused.
bool orders_usable(const char *path, const double corners[2], const int orders[2],
                   const int lines[2])
{
    for (int i = 0; i < 2; i++) {
        const int order = orders[i];
        const std::string at = value_at(path, 4 + i, lines[i], std::to_string(order));
        if (order < 0 || order > TORNEL_MAX_ORDER) {
            printf(" pb: %s: it must be 0 to %d\n", at.c_str(), TORNEL_MAX_ORDER);
            return false;
        }
        if (corners[i] > 0 && order < 2) {
            printf(" pb: %s: a corner of %g Hz needs an order of 2 to %d\n", at.c_str(),
                   corners[i], TORNEL_MAX_ORDER);
            return false;
        }
    }
    return true;
}

} // namespace

int Cread_file::read_file_init(init *pInit)
{
    return read_init_file(TORNEL_INI, pInit);
}

int Cread_file::read_init_file(const char *path, init *pInit)
{
    FILE *f = open_input(path, "r");
    if (f == nullptr) {
        printf("pb to open %s: %s\n", TORNEL_INI, open_failure(errno));
        return 0;
    }
    // A byte-order mark would only stand in the first of the lines skipped.
    skip_byte_order_mark(f);
    std::string line;
    int skipped = 0;
    while (skipped < skipped_lines && read_text_line(f, line))
        skipped++;
    ini_words in = {f, skipped + 1};
    int ints[4] = {0, 0, 0, 0};
    double doubles[2] = {0, 0};
    int lines[value_count];
    int given = 0;
    const bool read = read_values(in, path, ints, doubles, lines, &given);
    fclose(f);
    if (!read)
        return -1;
    if (ints[0] <= 0) {
        printf(" pb: %s: it must be at least 1\n",
               value_at(path, 0, lines[0], std::to_string(ints[0])).c_str());
        return -1;
    }
    if (ints[1] != 1) {
        printf(" pb: %s: tornel writes one channel\n",
               value_at(path, 1, lines[1], std::to_string(ints[1])).c_str());
        return -1;
    }
    const int order_lines[2] = {lines[4], lines[5]};
    if (!orders_usable(path, doubles, ints + 2, order_lines))
        return -1;
    // Values the file ends before keep their default, 0: no filter.
    if (given < value_count)
        printf(" %s ends before the %s (token %d): it and what follows are 0\n", path,
               values[given].what, 2 * given + 1);
    pInit->lFrequency = ints[0];
    pInit->iChannel = ints[1];
    pInit->iDigit = 16;
    pInit->dHP_Fc = doubles[0];
    pInit->dLP_Fc = doubles[1];
    pInit->iHP_order = ints[2];
    pInit->iLP_order = ints[3];
    return 1;
}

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

namespace {

const int skipped_lines = 4;

// Next white-space-delimited word of f into word (its first 255
// characters: longer ones are never a usable value). False at the end of
// the file.
bool next_token(FILE *f, std::string &word)
{
    word.clear();
    int c;
    while ((c = fgetc(f)) != EOF && isspace(c))
        ;
    for (; c != EOF && !isspace(c); c = fgetc(f))
        if (word.size() < TORNEL_NAME - 1)
            word.push_back(static_cast<char>(c));
    return !word.empty();
}

bool whole_int(const std::string &word, int *value)
{
    char *end = nullptr;
    errno = 0;
    const long v = strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    *value = static_cast<int>(v);
    return true;
}

bool whole_double(const std::string &word, double *value)
{
    char *end = nullptr;
    const double v = strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// The value tokens in file order; each is followed by a label.
enum value_kind { VALUE_INT, VALUE_DOUBLE };
struct value_token {
    const char *what;
    value_kind kind;
};
const value_token values[] = {{"sampling rate", VALUE_INT},    {"channel count", VALUE_INT},
                              {"high-pass corner", VALUE_DOUBLE}, {"low-pass corner", VALUE_DOUBLE},
                              {"high-pass order", VALUE_INT},  {"low-pass order", VALUE_INT}};

// Reads the value tokens (and the labels between them) of f into ints and
// doubles, in order. Returns false after a message naming the first token
// that is missing or does not convert.
bool read_values(FILE *f, const char *path, int ints[], double doubles[])
{
    std::string word;
    int ni = 0, nd = 0;
    const int count = static_cast<int>(sizeof values / sizeof values[0]);
    for (int i = 0; i < count; i++) {
        const int token = 2 * i + 1;
        if ((i > 0 && !next_token(f, word)) || !next_token(f, word)) {
            printf(" pb to read the %s (token %d) in %s: the file ends before it\n",
                   values[i].what, token, path);
            return false;
        }
        const bool ok = values[i].kind == VALUE_INT ? whole_int(word, &ints[ni++])
                                                    : whole_double(word, &doubles[nd++]);
        if (!ok) {
            printf(" pb to read the %s (token %d) in %s: \"%s\" is not a %s\n", values[i].what,
                   token, path, word.c_str(),
                   values[i].kind == VALUE_INT ? "whole number" : "finite number");
            return false;
        }
    }
    return true;
}

// The filter orders (high-pass, low-pass) against their corners: each
// order lies in 0..TORNEL_MAX_ORDER, and one whose corner is above 0 (the
// filter runs) is at least 2, as order/2 second-order sections are run.
// False after a message naming the first order refused.
bool orders_usable(const char *path, const double corners[2], const int orders[2])
{
    const struct {
        const char *what;
        int token;
    } filters[2] = {{"high-pass order", 9}, {"low-pass order", 11}};
    for (int i = 0; i < 2; i++) {
        const int order = orders[i];
        if (order < 0 || order > TORNEL_MAX_ORDER) {
            printf(" pb: the %s (token %d) in %s is %d: it must be 0 to %d\n", filters[i].what,
                   filters[i].token, path, order, TORNEL_MAX_ORDER);
            return false;
        }
        if (corners[i] > 0 && order < 2) {
            printf(" pb: the %s (token %d) in %s is %d: a corner of %g Hz needs an order of 2 "
                   "to %d\n",
                   filters[i].what, filters[i].token, path, order, corners[i], TORNEL_MAX_ORDER);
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
        printf("pb to open %s\n", TORNEL_INI);
        return 0;
    }
    std::string line;
    int skipped = 0;
    while (skipped < skipped_lines && read_text_line(f, line))
        skipped++;
    int ints[4] = {0, 0, 0, 0};
    double doubles[2] = {0, 0};
    const bool read = skipped == skipped_lines && read_values(f, path, ints, doubles);
    fclose(f);
    if (skipped < skipped_lines) {
        printf(" pb to read %s: the file ends within its first %d lines\n", path, skipped_lines);
        return -1;
    }
    if (!read)
        return -1;
    if (ints[0] <= 0) {
        printf(" pb: the sampling rate in %s is %d: it must be at least 1\n", path, ints[0]);
        return -1;
    }
    if (ints[1] != 1) {
        printf(" pb: %s asks for %d channels: tornel writes one channel\n", path, ints[1]);
        return -1;
    }
    if (!orders_usable(path, doubles, ints + 2))
        return -1;
    pInit->lFrequency = ints[0];
    pInit->iChannel = ints[1];
    pInit->iDigit = 16;
    pInit->dHP_Fc = doubles[0];
    pInit->dLP_Fc = doubles[1];
    pInit->iHP_order = ints[2];
    pInit->iLP_order = ints[3];
    return 1;
}

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sac_readers.h"
#include "sac_start.h"
#include "safe_files.h"
#include "text_fields.h"

char sUnit[32] = "";

namespace {

const int header_lines = 30;
// A header line of this many characters or fewer, its line end counted,
// holds no header values.
const size_t shortest_line = 4;

// Header values needed after the header, besides those stored in *h.
struct ascii_header {
    double scale;
    double b;
    int32_t kevnm;
};

// The reason a numeric header line cannot be read: the word at fault, as
// it may be echoed.
std::string unreadable_line(int line, int fields, int got, const std::string &bad)
{
    std::string why = "header line " + std::to_string(line) + " cannot be read";
    if (bad.empty())
        return why;
    if (got == fields)
        return why + ": \"" + printable_text(bad.c_str(), bad.size()) + "\" after its "
               + std::to_string(fields) + " values";
    return why + ": \"" + printable_text(bad.c_str(), bad.size()) + "\" is not a number";
}

// Scans header line `line` (1-based) into *h and *k. Returns false, with
// *why set, when the line gives fewer values than it must hold, a number
// that does not scan whole, text after its values, or a value that cannot
// be used.
bool scan_header_line(int line, const std::string &text, sac *h, ascii_header *k,
                      std::string *why)
{
    *why = "header line " + std::to_string(line) + " cannot be read";
    double delta = 0;
    float depmin = 0, depmax = 0, odelta = 0, ignored = 0;
    int32_t v[5] = {0, 0, 0, 0, 0};
    char user[SAC_TEXT_WIDTH + 1];
    std::string bad;

    switch (line) {
    case 1: {
        const text_field f[] = {{FIELD_DOUBLE, &delta, 0}, {FIELD_FLOAT, &depmin, 0},
                                {FIELD_FLOAT, &depmax, 0}, {FIELD_DOUBLE, &k->scale, 0},
                                {FIELD_FLOAT, &odelta, 0}};
        const int n = scan_sac_number_line(text.data(), text.size(), f, &bad);
        if (n < 5)
            printf(" narg:%d\n", n);
        if (n < 5 || !bad.empty()) {
            *why = unreadable_line(line, 5, n, bad);
            return false;
        }
        h->dt = delta;
        h->sens = k->scale;
        printf("%lf %f %f %E %f\n", delta, depmin, depmax, k->scale, odelta);
        if (const char *problem = sac_scale_problem(k->scale)) {
            printf(" pb: %s, samples cannot be scaled\n", problem);
            *why = problem;
            return false;
        }
        return true;
    }
    case 2: {
        const text_field f[] = {{FIELD_DOUBLE, &k->b, 0}, {FIELD_FLOAT, &ignored, 0},
                                {FIELD_FLOAT, &ignored, 0}, {FIELD_FLOAT, &ignored, 0},
                                {FIELD_FLOAT, &ignored, 0}};
        const int n = scan_number_fields(text.data(), text.size(), f, 5, &bad);
        if (n < 5 || !bad.empty()) {
            *why = unreadable_line(line, 5, n, bad);
            return false;
        }
        if (const char *problem = sac_begin_problem(k->b)) {
            printf(" pb: %s\n", problem);
            *why = problem;
            return false;
        }
        h->delta_T = sac_begin_offset(k->b);
        return true;
    }
    case 7: {
        const text_field f[] = {{FIELD_FLOAT, &ignored, 0}, {FIELD_DOUBLE, &h->lat, 0},
                                {FIELD_DOUBLE, &h->lon, 0}, {FIELD_DOUBLE, &h->el, 0},
                                {FIELD_FLOAT, &ignored, 0}};
        const int n = scan_sac_number_line(text.data(), text.size(), f, &bad);
        *why = unreadable_line(line, 5, n, bad);
        return n == 5 && bad.empty();
    }
    case 15:
    case 16: {
        const text_field f[] = {{FIELD_INT32, &v[0], 0}, {FIELD_INT32, &v[1], 0},
                                {FIELD_INT32, &v[2], 0}, {FIELD_INT32, &v[3], 0},
                                {FIELD_INT32, &v[4], 0}};
        const int n = scan_sac_number_line(text.data(), text.size(), f, &bad);
        if (n < 5 || !bad.empty()) {
            *why = unreadable_line(line, 5, n, bad);
            return false;
        }
        if (line == 15) {
            h->an = static_cast<int16_t>(v[0]);
            h->jj = static_cast<int16_t>(v[1]);
            h->hh = static_cast<int16_t>(v[2]);
            h->mm = static_cast<int16_t>(v[3]);
            h->ss = static_cast<int16_t>(v[4]);
            return true;
        }
        h->milli = static_cast<int16_t>(v[0]);
        h->npt = v[4];
        if (!sac_npts_usable(v[4], -1)) {
            printf(" pb: NPTS is %ld\n", static_cast<long>(v[4]));
            *why = "NPTS is " + std::to_string(v[4]);
            return false;
        }
        return true;
    }
    case 23: {
        // The event name has to start with an integer, as "-12345" does.
        const text_field f[] = {{FIELD_WORD, h->staname, sizeof h->staname},
                                {FIELD_LEADING_INT32, &k->kevnm, 0}};
        return scan_fields(text.c_str(), f, 2) == 2;
    }
    case 29: {
        const text_field f[] = {{FIELD_WORD, user, sizeof user}, {FIELD_WORD, user, sizeof user},
                                {FIELD_WORD, h->ax, sizeof h->ax}};
        if (scan_fields(text.c_str(), f, 3) < 3)
            return false;
        printf("line %d:  %d UNIT: %s  AXIS: %s\n", line, static_cast<int>(k->kevnm), sUnit,
               printable_text(h->ax).c_str());
        return true;
    }
    default:
        return true;
    }
}

// Reads npts samples, each a whole number (words split as numeric lines
// are: word_rule::number_columns), from the lines of f after the header
// (line first_line on) into x. Returns true when all came, or,
// unless whole is set, when the file ended first (the rest stay as they
// are); false with *why naming the sample and its line when a word does
// not scan whole (a silent stop there would pass a cut trace off as whole)
// or, with whole set, when the file ends early.
bool read_samples(FILE *f, int first_line, int32_t npts, bool whole, float *x, std::string *why)
{
    char *buf = nullptr;
    size_t cap = 0;
    int32_t i = 0;
    int line = first_line - 1;
    bool ok = true;
    ssize_t len;
    while (i < npts && (len = getline(&buf, &cap, f)) >= 0) {
        line++;
        size_t at = 0, start = 0, n = 0;
        while (i < npts && next_word(buf, static_cast<size_t>(len), &at, &start, &n,
                                     word_rule::number_columns)) {
            float v = 0.0f;
            if (word_number(buf + start, n, &v) == number_scan::not_number) {
                *why = "sample " + std::to_string(i + 1) + " on line " + std::to_string(line)
                       + " is not a number: \"" + printable_text(buf + start, n) + "\"";
                ok = false;
                break;
            }
            x[i++] = v;
        }
        if (!ok)
            break;
    }
    free(buf);
    if (ok && i < npts && whole) {
        *why = "the file ends after " + std::to_string(i) + " of its " + std::to_string(npts)
               + " samples";
        ok = false;
    }
    return ok;
}

double unit_factor(const char *unit)
{
    if (strcmp(unit, "cm") == 0 || strcmp(unit, "m") == 0 || strcmp(unit, "mm") == 0)
        return 1.0;
    return 1.0e6;
}

// Everything after the file is open; null on every failure, with nothing
// left allocated and *why set. Unless whole is set, a file that ends before
// its NPTS samples gives them with the missing ones 0.
fvecteur read_ascii_trace(FILE *f, int want_data, bool whole, double *t0, sac *h,
                          std::string *why)
{
    ascii_header k = {0.0, 0.0, 0};
    std::string text;
    for (int line = 1; line <= header_lines; line++) {
        if (!read_text_line(f, text)) {
            *why = "the file ends before header line " + std::to_string(line);
            return nullptr;
        }
        if (text.size() + 1 <= shortest_line) {
            *why = "header line " + std::to_string(line) + " is too short";
            return nullptr;
        }
        if (!scan_header_line(line, text, h, &k, why))
            return nullptr;
    }
    printf(" header is read ****************\n");

    *t0 = sac_start_time(h->an, h->jj, h->hh, h->mm, h->ss, h->milli, k.b);
    if (want_data == 0) {
        *why = "no samples were asked for";
        return nullptr;
    }

    // Every sample takes at least one character of the file; room is kept
    // for the two closing zeros.
    const int32_t npts = h->npt;
    long long capacity = bytes_left(f);
    if (capacity < 0 || capacity > INT32_MAX - 2)
        capacity = INT32_MAX - 2;
    if (!sac_npts_usable(npts, capacity)) {
        printf(" pb: NPTS %ld is more than the file can hold\n", static_cast<long>(npts));
        *why = "NPTS " + std::to_string(npts) + " is more than the file can hold";
        return nullptr;
    }
    fvecteur x = alloc_fvect(npts + 2);
    if (x == nullptr) {
        *why = "storage for " + std::to_string(npts) + " samples cannot be allocated";
        return nullptr;
    }
    if (!read_samples(f, header_lines + 1, npts, whole, x, why)) {
        free_fvect(x);
        return nullptr;
    }
    const double factor = unit_factor(sUnit);
    printf("unit factor: %1.1E \n", factor);
    const double gain = factor / k.scale;
    for (int32_t i = 0; i < npts; i++)
        x[i] = static_cast<float>(x[i] * gain);
    return x;
}

fvecteur read_ascii_file(const char *path, int want_data, bool whole, double *t0, sac *h,
                         std::string *why)
{
    const std::string shown = printable_text(path);
    printf(" in read_header_ascii: file: %s \n", shown.c_str());
    FILE *f = open_input(path);
    if (f == nullptr) {
        *why = sac_open_failure(errno);
        perror(shown.c_str());
        return nullptr;
    }
    printf(" file opened \n");
    skip_byte_order_mark(f);
    fvecteur x = read_ascii_trace(f, want_data, whole, t0, h, why);
    fclose(f);
    return x;
}

} // namespace

fvecteur read_sac_ascii_ONE_COMP(int want_data, const char *path, double *t0, sac *h)
{
    std::string why;
    return read_ascii_file(path, want_data, false, t0, h, &why);
}

fvecteur read_sac_ascii_trace(const char *path, double *t0, sac *h, std::string *why)
{
    return read_ascii_file(path, 1, true, t0, h, why);
}

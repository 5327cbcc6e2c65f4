#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Ctornel.h"
#include "calendar.h"
#include "sac_start.h"
#include "text_fields.h"
#include "tornel_words.h"

namespace {

const int header_lines = 30;
// A header line of this many characters or fewer, its line end counted,
// holds no header values.
const size_t shortest_line = 4;

// Prints the refusal of header line `line` (1-based): the line's own
// message (" pb to read header line N", without the blank for lines 2, 23
// and 29), the file when known, and the reason. Returns result.
int refuse(int line, const char *file, const std::string &reason, int result)
{
    const bool blank = line != 2 && line != 23 && line != 29;
    printf("%spb to read header line %d", blank ? " " : "", line);
    if (file != nullptr)
        printf(" of %s", file);
    printf(": %s\n", reason.c_str());
    return result;
}

// The five values of a numeric header line (scan_sac_number_line: words
// split as word_rule::number_columns splits them, nothing after the fifth;
// an integer line by its 10-column fields when the words do not give
// them), each of the kind `type`, into v; "" or the reason they are not,
// `what` naming one value ("number", "integer") and `not_one` following a
// word that is none.
std::string five_values(const std::string &text, text_field_kind type, void *const v[5],
                        const char *what, const char *not_one)
{
    const text_field f[5] = {{type, v[0], 0}, {type, v[1], 0}, {type, v[2], 0},
                             {type, v[3], 0}, {type, v[4], 0}};
    std::string bad;
    const int got = scan_sac_number_line(text.data(), text.size(), f, &bad);
    if (got < 5 && bad.empty())
        return "5 " + std::string(what) + "s expected, " + std::to_string(got) + " found";
    if (got < 5)
        return quoted_word(bad) + not_one;
    if (!bad.empty())
        return quoted_word(bad) + " after the 5 " + what + "s";
    return "";
}

// Five whole finite numbers.
std::string five_reals(const std::string &text, double v[5])
{
    void *const p[5] = {&v[0], &v[1], &v[2], &v[3], &v[4]};
    const std::string why = five_values(text, FIELD_DOUBLE, p, "number", " is not a number");
    if (!why.empty())
        return why;
    const std::vector<std::string> words = text_words(text, word_rule::number_columns);
    for (size_t k = 0; k < 5; k++)
        if (!std::isfinite(v[k]))
            return quoted_word(words[k]) + " is not a finite number";
    return "";
}

// Five whole integers of 32 bits.
std::string five_ints(const std::string &text, int32_t v[5])
{
    void *const p[5] = {&v[0], &v[1], &v[2], &v[3], &v[4]};
    return five_values(text, FIELD_INT32, p, "integer", " is not an integer of 32 bits");
}

bool leap_year(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The reference time of line 15 (NZYEAR, NZJDAY, NZHOUR, NZMIN) as a date
// a WAV name can be built from; "" or what is wrong with it.
std::string date_fault(const int32_t v[5])
{
    const std::string year = std::to_string(v[0]);
    if (v[0] < 1 || v[0] > 9999)
        return "NZYEAR " + year + " is not a year of 1 to 9999";
    const int days = leap_year(v[0]) ? 366 : 365;
    if (v[1] < 1 || v[1] > days)
        return "NZJDAY " + std::to_string(v[1]) + " is not a day of " + year + " (1 to "
               + std::to_string(days) + ")";
    if (v[2] < 0 || v[2] > 23)
        return "NZHOUR " + std::to_string(v[2]) + " is not an hour (0 to 23)";
    if (v[3] < 0 || v[3] > 59)
        return "NZMIN " + std::to_string(v[3]) + " is not a minute (0 to 59)";
    return "";
}

// Copies the word into a text field of `size` bytes; false, after a
// message, when it does not fit whole or holds a control character (it
// becomes part of a file name).
bool store_name(char *dst, size_t size, const std::string &word, const char *what)
{
    const std::string fault = control_character_fault(word.c_str());
    if (!fault.empty()) {
        printf(" pb: %s name %s %s\n", what, quoted_word(word).c_str(), fault.c_str());
        return false;
    }
    if (copy_text(dst, size, word.c_str()))
        return true;
    printf(" pb: %s name %s is longer than %d characters\n", what,
           printable_text(word.c_str()).c_str(), static_cast<int>(size) - 1);
    return false;
}

// Scans header line `line` (1-based) into *h. Returns 1, or the line's
// failure result after its message.
int scan_header_line(int line, const std::string &text, const char *file, sac *h)
{
    const std::vector<std::string> words = text_words(text);
    double d[5];
    int32_t v[5];
    int32_t ignored = 0;
    std::string fault;
    switch (line) {
    case 1:
        if (!(fault = five_reals(text, d)).empty())
            return refuse(1, file, fault, 0);
        h->dt = d[0];
        h->sens = std::fabs(d[3]);
        return 1;
    case 2:
        if (!(fault = five_reals(text, d)).empty())
            return refuse(2, file, fault, 0);
        if (const char *problem = sac_begin_problem(d[0]))
            return refuse(2, file, problem, 0);
        h->delta_T = sac_begin_offset(d[0]);
        return 1;
    case 7:
        if (!(fault = five_reals(text, d)).empty())
            return refuse(7, file, fault, -1);
        h->lat = d[1];
        h->lon = d[2];
        h->el = d[3];
        return 1;
    case 15:
    case 16:
        if (!(fault = five_ints(text, v)).empty())
            return refuse(line, file, fault, 0);
        if (line == 15) {
            // NZYEAR, NZJDAY, NZHOUR, NZMIN, NZSEC: the WAV name is built
            // from the first four, so they have to make a date.
            if (!(fault = date_fault(v)).empty())
                return refuse(15, file, fault, 0);
            int16_t *const date[5] = {&h->an, &h->jj, &h->hh, &h->mm, &h->ss};
            for (int k = 0; k < 5; k++)
                *date[k] = static_cast<int16_t>(v[k]);
        } else {
            h->milli = static_cast<int16_t>(v[0]);
            h->npt = v[4];
        }
        return 1;
    case 23: {
        // KEVNM has to start with an integer, as the undefined "-12345" does.
        const char *second = words.size() >= 2 ? words[1].c_str() : "";
        const text_field f = {FIELD_LEADING_INT32, &ignored, 0};
        if (words.size() < 2 || scan_fields(second, &f, 1) < 1)
            return refuse(23, file,
                          words.size() < 2 ? "KSTNM and KEVNM expected"
                                           : "KEVNM " + quoted_word(words[1])
                                                 + " does not start with an integer",
                          -1);
        return store_name(h->staname, sizeof h->staname, words[0], "station") ? 1 : -1;
    }
    case 29: {
        // KUSER1 and KUSER2 have to start with integers, then KCMPNM.
        const text_field f = {FIELD_LEADING_INT32, &ignored, 0};
        for (size_t k = 0; k < 2; k++)
            if (k >= words.size() || scan_fields(words[k].c_str(), &f, 1) < 1)
                return refuse(29, file,
                              k >= words.size() ? "KUSER1, KUSER2 and KCMPNM expected"
                                                : quoted_word(words[k])
                                                      + " does not start with an integer",
                              0);
        if (words.size() < 3)
            return refuse(29, file, "KUSER1, KUSER2 and KCMPNM expected", 0);
        return store_name(h->ax, sizeof h->ax, words[2], "component") ? 1 : 0;
    }
    default:
        return 1;
    }
}

} // namespace

int Ctornel::read_header_sac(FILE *fp_sac, sac *pSac, const char *file)
{
    // A byte-order mark before the first line is no part of it.
    skip_byte_order_mark(fp_sac);
    std::string text;
    for (int line = 1; line <= header_lines; line++) {
        if (!read_text_line(fp_sac, text))
            return refuse(line, file, "the file ends before it", 0);
        if (text.size() + 1 <= shortest_line)
            return refuse(line, file, "a line of 3 characters or fewer holds no header values", 0);
        const int r = scan_header_line(line, text, file, pSac);
        if (r != 1)
            return r;
    }
    inv_julian(pSac->an, pSac->jj, &pSac->mois, &pSac->jour);
    // The WAV name is built from the first sample's time.
    date70 first;
    if (!sac_start_date(pSac->an, pSac->jj, pSac->hh, pSac->mm, pSac->ss, pSac->milli,
                        pSac->delta_T, &first))
        return refuse(2, file, "the reference time plus B is not in the years 1 to 9999", 0);
    return 1;
}

bool Ctornel::wave_file_name(const sac *h, char *dst, size_t size)
{
    const size_t len = strlen(h->ax);
    const char letter = len >= 3 ? h->ax[2] : len > 0 ? h->ax[len - 1] : '_';
    date70 first;
    if (!sac_start_date(h->an, h->jj, h->hh, h->mm, h->ss, h->milli, h->delta_T, &first))
        return false;
    const int n = snprintf(dst, size, "%d_%02d_%02d_%02d_%02d_%s_%c", first.year, first.month,
                           first.mday, first.hour, first.minute, h->staname, letter);
    return n >= 0 && static_cast<size_t>(n) < size;
}

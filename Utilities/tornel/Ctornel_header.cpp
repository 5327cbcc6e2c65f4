#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Ctornel.h"
#include "calendar.h"
#include "text_fields.h"

namespace {

const int header_lines = 30;
// A header line of this many characters or fewer, its line end counted,
// holds no header values.
const size_t shortest_line = 4;

// Scans five numbers of one kind from text into v; false when fewer come.
bool five_doubles(const char *text, double v[5])
{
    const text_field f[] = {{FIELD_DOUBLE, &v[0], 0}, {FIELD_DOUBLE, &v[1], 0},
                            {FIELD_DOUBLE, &v[2], 0}, {FIELD_DOUBLE, &v[3], 0},
                            {FIELD_DOUBLE, &v[4], 0}};
    return scan_fields(text, f, 5) == 5;
}

bool five_ints(const char *text, int32_t v[5])
{
    const text_field f[] = {{FIELD_INT32, &v[0], 0}, {FIELD_INT32, &v[1], 0},
                            {FIELD_INT32, &v[2], 0}, {FIELD_INT32, &v[3], 0},
                            {FIELD_INT32, &v[4], 0}};
    return scan_fields(text, f, 5) == 5;
}

// Copies the word into a text field of `size` bytes; false, after a
// message, when it does not fit whole.
bool store_name(char *dst, size_t size, const char *word, const char *what)
{
    if (copy_text(dst, size, word))
        return true;
    printf(" pb: %s name %s is longer than %d characters\n", what, word,
           static_cast<int>(size) - 1);
    return false;
}

// Scans header line `line` (1-based) into *h. Returns 1, or the line's
// failure result after its message.
int scan_header_line(int line, const char *text, sac *h)
{
    double d[5];
    int32_t v[5];
    int32_t ignored = 0;
    char word[TORNEL_NAME];
    switch (line) {
    case 1:
        if (!five_doubles(text, d)) {
            printf(" pb to read header line 1\n");
            return 0;
        }
        h->dt = d[0];
        h->sens = std::fabs(d[3]);
        return 1;
    case 2:
        if (!five_doubles(text, d)) {
            printf("pb to read header line 2\n");
            return 0;
        }
        h->delta_T = d[0] == SAC_UNDEF_FLOAT ? 0.0 : d[0];
        return 1;
    case 7:
        if (!five_doubles(text, d)) {
            printf(" pb to read header line 7\n");
            return -1;
        }
        h->lat = d[1];
        h->lon = d[2];
        h->el = d[3];
        return 1;
    case 15:
    case 16:
        if (!five_ints(text, v)) {
            printf(" pb to read header line %d\n", line);
            return 0;
        }
        if (line == 15) {
            // NZYEAR, NZJDAY, NZHOUR, NZMIN, NZSEC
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
        const text_field f[] = {{FIELD_WORD, word, sizeof word},
                                {FIELD_LEADING_INT32, &ignored, 0}};
        if (scan_fields(text, f, 2) < 2) {
            printf("pb to read header line 23\n");
            return -1;
        }
        return store_name(h->staname, sizeof h->staname, word, "station") ? 1 : -1;
    }
    case 29: {
        const text_field f[] = {{FIELD_LEADING_INT32, &ignored, 0},
                                {FIELD_LEADING_INT32, &ignored, 0},
                                {FIELD_WORD, word, sizeof word}};
        if (scan_fields(text, f, 3) < 3) {
            printf("pb to read header line 29\n");
            return 0;
        }
        return store_name(h->ax, sizeof h->ax, word, "component") ? 1 : 0;
    }
    default:
        return 1;
    }
}

} // namespace

int Ctornel::read_header_sac(FILE *fp_sac, sac *pSac)
{
    std::string text;
    for (int line = 1; line <= header_lines; line++) {
        if (!read_text_line(fp_sac, text) || text.size() + 1 <= shortest_line)
            return 0;
        const int r = scan_header_line(line, text.c_str(), pSac);
        if (r != 1)
            return r;
    }
    inv_julian(pSac->an, pSac->jj, &pSac->mois, &pSac->jour);
    return 1;
}

bool Ctornel::wave_file_name(const sac *h, char *dst, size_t size)
{
    const size_t len = strlen(h->ax);
    const char letter = len >= 3 ? h->ax[2] : len > 0 ? h->ax[len - 1] : '_';
    const int n = snprintf(dst, size, "%d_%02d_%02d_%02d_%02d_%s_%c", h->an, h->mois, h->jour,
                           h->hh, h->mm, h->staname, letter);
    return n >= 0 && static_cast<size_t>(n) < size;
}

#include "sac_header.h"

#include <cmath>
#include <cstring>

#include "byte_order.h"

namespace {

sac_bin_header undefined_header()
{
    sac_bin_header h;
    for (float &f : h.fval)
        f = SAC_UNDEF_FLOAT;
    for (int32_t &i : h.ival)
        i = SAC_UNDEF_INT;
    memset(h.kval, ' ', sizeof h.kval);
    memcpy(h.kval + SAC_KSTNM, SAC_UNDEF_TEXT, strlen(SAC_UNDEF_TEXT));
    memcpy(h.kval + SAC_KEVNM, SAC_UNDEF_TEXT, strlen(SAC_UNDEF_TEXT));
    for (int at = SAC_KHOLE; at < static_cast<int>(sizeof h.kval); at += SAC_TEXT_WIDTH)
        memcpy(h.kval + at, SAC_UNDEF_TEXT, strlen(SAC_UNDEF_TEXT));
    return h;
}

// First float word of each dump line; the last entry closes the last line.
const int float_line_start[] = {0, 5, 10, 15, 20, 25, 29, 34, 39, 45, 50, 55, 60, 65, 70};

// Width of an integer field of a SAC alphanumeric header line.
const size_t int_column = 10;

// The five integers of text[0..len) by their fields of int_column columns,
// as "%10d" writes them: each a whole integer ending at its field's last
// column, blanks before it. False when they are not, or when a field is no
// FIELD_INT32; true with *after set to the first word after the fifth
// field, empty when nothing but blanks follow.
bool int_columns(const char *text, size_t len, const text_field fields[5], std::string *after)
{
    for (size_t k = 0; k < 5; k++) {
        const size_t from = k * int_column, end = from + int_column;
        if (end > len || fields[k].kind != FIELD_INT32)
            return false;
        size_t at = from, start = 0, n = 0;
        if (!next_word(text, end, &at, &start, &n) || start + n != end
            || !word_int32(text + start, n, static_cast<int32_t *>(fields[k].dst)))
            return false;
    }
    size_t at = 5 * int_column, start = 0, n = 0;
    after->clear();
    if (next_word(text, len, &at, &start, &n, word_rule::number_columns))
        after->assign(text + start, n);
    return true;
}

} // namespace

int scan_sac_number_line(const char *text, size_t len, const text_field fields[5],
                         std::string *bad)
{
    const int got = scan_number_fields(text, len, fields, 5, bad);
    if (got == 5 && bad->empty())
        return got;
    std::string after;
    if (int_columns(text, len, fields, &after)) {
        *bad = after;
        return 5;
    }
    return got;
}

const sac_bin_header sac_header_undefined = undefined_header();

bool sac_stored_in_host_order(int32_t stored_nvhdr)
{
    return stored_nvhdr == 6;
}

const char *host_byte_order()
{
    return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "little-endian" : "big-endian";
}

const char *opposite_byte_order()
{
    return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "big-endian" : "little-endian";
}

bool sac_npts_usable(int32_t npts, long long capacity)
{
    return npts >= 0 && (capacity < 0 || npts <= capacity);
}

const char *sac_scale_problem(double scale)
{
    if (scale == 0.0)
        return "SCALE is 0";
    if (scale == static_cast<double>(SAC_UNDEF_FLOAT))
        return "SCALE is undefined (-12345)";
    if (!std::isfinite(scale))
        return "SCALE is not a finite number";
    return nullptr;
}

bool sac_scale_usable(double scale)
{
    return sac_scale_problem(scale) == nullptr;
}

void swap_header_sac(sac_bin_header *hdr)
{
    printf(" swapping the header\n");
    for (float &f : hdr->fval)
        swap_word_bytes(&f);
    for (int32_t &i : hdr->ival)
        swap_word_bytes(&i);
}

void print_header_sac(FILE *out, const sac_bin_header *hdr)
{
    printf(" printing the header\n");
    const int nlines = static_cast<int>(sizeof float_line_start / sizeof float_line_start[0]) - 1;
    for (int line = 0; line < nlines; line++) {
        for (int w = float_line_start[line]; w < float_line_start[line + 1]; w++)
            fprintf(out, "%f ", hdr->fval[w]);
        fprintf(out, "\n");
    }
    for (int line = 0; line < 8; line++) {
        for (int w = 5 * line; w < 5 * line + 5; w++)
            fprintf(out, "%ld ", static_cast<long>(hdr->ival[w]));
        fprintf(out, "\n");
    }
}

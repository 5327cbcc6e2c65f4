#include "CResponse.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <cerrno>

#include "CFourier.h"
#include "CUtil.h"
#include "fatal.h"
#include "korma_format.h"
#include "korma_model.h"
#include "korma_words.h"
#include "safe_files.h"
#include "text_fields.h"
#include "path_names.h"
#include "result_file.h"

namespace {

const double PI = 4.0 * std::atan(1.0);

// Index of the last header line.
const int HEADER_LAST = 21;

// Unit class of the input unit word: velocity, displacement, anything else.
char unit_class(const char *word)
{
    if (strcmp(word, "M/S") == 0)
        return 'V';
    if (strcmp(word, "M") == 0)
        return 'D';
    return 'A';
}

// Lines (from 1) where the layout puts the counts of zeros and poles and
// the first zero row.
const int kZerosCountLine = 21;
const int kPolesCountLine = 22;
const int kFirstZeroLine = 25;

// One table: count rows "tag index re im re_error im_error" into roots,
// words read across lines from `in`, each number whole. A count outside
// 0..100, a row the file ends in, or a row word that is no number ends the
// run with `message`, then a line naming the line of the file (the one the
// layout expected, count_line or first_line + the row, for a count or a
// file that ends; else the word's own); a real or imaginary part that is
// not finite, with a message naming the path and the line.
void read_roots(file_words &in, int count, dcpx *roots, const char *message, const char *what,
                const char *path, int count_line, int first_line)
{
    if (count < 0 || count > RESP_MAX_ROOTS) {
        printf("%s", message);
        qln_fatal(" %s line %d: %d %ss, not 0 to %d\n", path, count_line, count, what,
                  RESP_MAX_ROOTS);
    }
    static const char *const fields[] = {"index", "real part", "imaginary part", "real error",
                                         "imaginary error"};
    for (int k = 0; k < count; k++) {
        std::string tag;
        double v[5] = {};
        word_kind kind = in.next(tag) ? WORD_NUMBER : WORD_END;
        const int tag_line = in.line();
        int i = 0;
        for (; i < 5 && kind != WORD_END; i++) {
            int32_t index = 0;
            kind = i == 0 ? in.next_int32(&index) : in.next_number(&v[i]);
            if (kind == WORD_TEXT || (kind == WORD_NOT_FINITE && i < 3))
                break;
            // The error estimates are not used: any number stands there,
            // nan and inf included.
            if (kind == WORD_NOT_FINITE)
                kind = WORD_NUMBER;
        }
        // A row cut short by its line end meets the next line's words.
        if (kind == WORD_END || (kind == WORD_TEXT && in.line() != tag_line)) {
            printf("%s", message);
            qln_fatal(" %s line %d: %s %d of %d expected there (tag, index, real and imaginary "
                      "parts, two errors)\n",
                      path, first_line + k, what, k, count);
        }
        if (kind == WORD_NOT_FINITE)
            qln_fatal(" pb to read %s line %d: %s not finite\n", path, in.line(), what);
        if (kind == WORD_TEXT) {
            printf("%s", message);
            qln_fatal(" %s line %d: %s %d of %d: the %s \"%s\" is not %s\n", path, in.line(), what,
                      k, count, fields[i], printable_text(in.word().c_str()).c_str(),
                      i == 0 ? "a whole number" : "a number");
        }
        roots[k] = dcmplx(v[1], v[2]);
    }
}

// Text of line `number` (from 1) of the file at path, at most 79
// characters, control bytes escaped for the console; empty when the file
// has fewer lines.
std::string line_text(const char *path, int number)
{
    std::string line;
    FILE *f = open_input(path);
    if (f == nullptr)
        return line;
    skip_byte_order_mark(f);
    for (int n = 1; n <= number; n++)
        if (!read_text_line(f, line)) {
            line.clear();
            break;
        }
    fclose(f);
    return printable_text(line.substr(0, 79).c_str());
}

// Times the spectrum is divided by 2 pi f to reach displacement.
int integrations(char unit)
{
    switch (unit) {
    case 'V':
        return 1;
    case 'D':
        return 0;
    default:
        return 2;
    }
}

} // namespace

int CResponse::read_resp_header(FILE *f, resp_record *r)
{
    // The codes: a word at a fixed column.
    const struct {
        int line;
        size_t col;
        text_field field;
    } plain[] = {
        {3, 20, {FIELD_WORD, r->station, sizeof r->station}},
        {4, 20, {FIELD_WORD, r->network, sizeof r->network}},
        {6, 20, {FIELD_WORD, r->channel, sizeof r->channel}},
    };
    // The numbers, from column 50 to the line's end.
    const struct {
        int line;
        text_field field;
    } numbers[] = {
        {18, {FIELD_DOUBLE, &r->A0, 0}},
        {19, {FIELD_DOUBLE, &r->norm_freq, 0}},
        {20, {FIELD_INT32, &r->nzeros, 0}},
        {21, {FIELD_INT32, &r->npoles, 0}},
    };
    std::string line;
    for (int idx = 0; idx <= HEADER_LAST && read_text_line(f, line); idx++) {
        if (!line.empty() && line[0] == '#')
            continue;
        for (const auto &p : plain) {
            const char *text = p.line == idx ? text_at_column(line, p.col) : nullptr;
            if (text != nullptr)
                scan_fields(text, &p.field, 1);
        }
        // "2.5" poles or an A0 of "1.5xyz" is no number: never 2 or 1.5
        // (nan and inf are, refused later as not finite).
        for (const auto &n : numbers)
            if (n.line == idx && number_at_column(line, 50, n.field) == column_number::not_whole
                && r->bad_line == 0)
                r->bad_line = idx;
        if (idx == 7) {
            scan_year_day(text_at_column(line, 24), &r->start_year, &r->start_day);
        } else if (idx == 8) {
            if (line.size() >= 39 && line.compare(25, 14, "No Ending Time") == 0) {
                r->end_year = 2999;
                r->end_day = 999;
            } else {
                scan_year_day(text_at_column(line, 24), &r->end_year, &r->end_day);
            }
        } else if (idx == 14 && line.size() > 51) {
            r->type = line[51];
        } else if (idx == 16) {
            char word[8] = "";
            const char *text = text_at_column(line, 51);
            if (text != nullptr)
                scan_word(&text, word, sizeof word);
            r->unit = unit_class(word);
        }
    }
    if (r->type == 'B')
        r->A0 *= std::pow(2.0 * PI, r->npoles - r->nzeros);
    return 1;
}

void CResponse::read_resp_poles_zeros(FILE *f, char type, int nzeros, int npoles, dcpx *zeros,
                                      dcpx *poles, const char *path)
{
    const dcpx w = dcmplx(2.0 * PI, 0.0);
    std::string line;
    // The zeros' heading: two lines, there even when the table is empty.
    read_text_line(f, line);
    read_text_line(f, line);
    file_words in(f, kFirstZeroLine);
    read_roots(in, nzeros, zeros, " pb to read ZERO\n", "zero", path, kZerosCountLine,
               kFirstZeroLine);
    // The poles' heading: a line of three words and one of six.
    for (int k = 0; k < 3 + 6; k++)
        in.next(line);
    read_roots(in, npoles, poles, " pb to read POLE\n", "pole", path, kPolesCountLine,
               kFirstZeroLine + nzeros + 2);
    if (type == 'B') {
        for (int k = 0; k < nzeros; k++)
            zeros[k] = dmulC(zeros[k], w);
        for (int k = 0; k < npoles; k++)
            poles[k] = dmulC(poles[k], w);
    }
}

dcpx CResponse::transfer_function(double f, double A0, int nzeros, int npoles,
                                  const dcpx *zeros, const dcpx *poles)
{
    return dpz_response(f, A0, nzeros, npoles, zeros, poles);
}

void CResponse::write_response_modulus(const char *path, const resp_record *r,
                                       const station_record *sta, int nptx, double Df,
                                       double *spectrum, const dcpx *zeros, const dcpx *poles)
{
    std::string text; // the heading line
    format_append(&text, "#Freq_Hz\t%s_%s_%s_%s_%3.1f_Hz_%d_%03d_%d_%03d\n", r->station,
                  r->network, r->channel, sta->location, r->Fe, r->start_year, r->start_day,
                  r->end_year, r->end_day);
    // The signal and the noise window of a channel have the same bins and
    // response: the second finds the moduli kept, and the file as the first
    // left it (the same text), unless it changed since.
    std::string key = std::string("S") + path + "\n" + text;
    const auto add_bytes = [&key](const void *p, size_t n) {
        key.append(static_cast<const char *>(p), n);
    };
    add_bytes(&nptx, sizeof nptx);
    add_bytes(&Df, sizeof Df);
    add_bytes(&r->A0, sizeof r->A0);
    add_bytes(&r->nzeros, sizeof r->nzeros);
    add_bytes(&r->npoles, sizeof r->npoles);
    add_bytes(zeros, sizeof(dcpx) * static_cast<size_t>(r->nzeros));
    add_bytes(poles, sizeof(dcpx) * static_cast<size_t>(r->npoles));
    const kept_table *kept = find_kept_table(key);
    const bool unchanged = kept != nullptr && !kept->written.empty()
                           && kept->written == file_identity(path);
    // Written beside its name and put in place whole.
    result_file out_file;
    FILE *f = nullptr;
    if (!unchanged) {
        f = out_file.open(path);
        if (f == nullptr)
            qln_fatal(" pb to open %s: %s\n", printable_text(path).c_str(),
                      open_failure(errno));
    }
    kept_table made;
    if (kept == nullptr)
        made.values.assign(static_cast<size_t>(nptx > 0 ? nptx : 0), 0.0);
    const double *moduli = kept != nullptr ? kept->values.data() : made.values.data();
    if (f != nullptr) {
        fwrite(text.data(), 1, text.size(), f);
        block_writer out(f);
        for (int i = 1; i < nptx; i++) {
            const double freq = i * Df;
            double m = moduli[i];
            if (kept == nullptr) {
                m = dmodC(transfer_function(freq, r->A0, r->nzeros, r->npoles, zeros, poles));
                if (!std::isfinite(m)) {
                    out.flush();
                    qln_fatal(" pb to write %s: response modulus not finite at %E Hz\n", path,
                              freq);
                }
                made.values[static_cast<size_t>(i)] = m;
            }
            // One row, "%E\t%E \n".
            char *row = out.room(80);
            int len = format_E(row, freq, 0);
            row[len++] = '\t';
            len += format_E(row + len, m, 0);
            row[len++] = ' ';
            row[len++] = '\n';
            out.used(static_cast<size_t>(len));
        }
        out.flush();
        if (!out_file.commit())
            qln_fatal("%s", "");
    }
    for (int i = 1; i < nptx; i++)
        if (moduli[i] != 0.0)
            spectrum[i] /= moduli[i];
    if (kept != nullptr) {
        drop_kept_table(key);
        return;
    }
    made.written = file_identity(path);
    keep_table(key, std::move(made));
}

int CResponse::correct_response(const mm_config *cfg, const station_record *sta,
                                const char *resp_name, int nptx, double Df, double *spectrum)
{
    CUtil util;
    std::unique_ptr<resp_record> r = std::make_unique<resp_record>();
    const std::string path = join_path(std::string(cfg->response_dir), resp_name);
    util.log_line(cfg->debug_log, "to_read:%s nptx:%d Df:%f \n", path.c_str(), nptx, Df);
    // A name with a "/" names no file of the response directory.
    FILE *f = is_name_part(resp_name) ? open_input(path.c_str()) : nullptr;
    if (f == nullptr)
        qln_fatal_after_key(" pb to read %s\n", path.c_str());
    skip_byte_order_mark(f);
    read_resp_header(f, r.get());
    r->delta = sta->delta;
    r->Fe = 1.0 / r->delta;

    char tail[64];
    snprintf(tail, sizeof tail, "_%d_%03d_%d_%03d.txt", r->start_year, r->start_day, r->end_year,
             r->end_day);
    const std::string modulus = join_path(std::string(cfg->log_for_resp), resp_name + std::string(tail));
    util.log_line(cfg->debug_log, "to_write:%s \n", modulus.c_str());
    util.log_line(cfg->debug_log, " %s %s Fe:%f Norm freq: %f debut:%d %d fin: %d %d\n",
                  r->station, r->channel, r->Fe, r->norm_freq, r->start_year, r->start_day,
                  r->end_year, r->end_day);
    util.log_line(cfg->debug_log, "Gain : %1.4E  Nbr ZEROS : %d Nbr POLES : %d\n", r->A0,
                  r->nzeros, r->npoles);
    // The first of the numbers of header lines 18 to 21 (from 0) that is
    // missing or 0 where it may not be, or does not scan whole.
    const struct {
        bool faulty;
        const char *expected;
    } numbers[] = {
        {r->A0 == 0.0 || r->bad_line == 18, "A0 (not 0)"},
        {r->bad_line == 19, "the normalisation frequency (a number)"},
        {r->bad_line == 20, "the number of zeros (a whole number)"},
        {r->npoles == 0 || r->bad_line == 21, "the number of poles (not 0)"},
    };
    for (int k = 0; k < 4; k++) {
        if (!numbers[k].faulty)
            continue;
        fclose(f);
        // The header is read at fixed lines: name the line that should
        // have held the value, and what it holds.
        const int line = 19 + k;
        printf("pb to read\n");
        qln_fatal(" %s line %d: %s expected from column 51, the line reads \"%s\"; the header "
                  "is read at fixed lines, comment lines counted\n",
                  path.c_str(), line, numbers[k].expected, line_text(path.c_str(), line).c_str());
    }
    // Header lines 18 and 19 (from 0) hold the gain and its frequency.
    if (!std::isfinite(r->A0))
        qln_fatal(" pb to read %s line 19: A0 not finite\n", path.c_str());
    if (!std::isfinite(r->norm_freq))
        qln_fatal(" pb to read %s line 20: normalisation frequency not finite\n", path.c_str());
    read_resp_poles_zeros(f, r->type, r->nzeros, r->npoles, r->zeros, r->poles, path.c_str());
    write_response_modulus(modulus.c_str(), r.get(), sta, nptx, Df, spectrum, r->zeros,
                           r->poles);
    fclose(f);

    CFourier fourier;
    fourier.divide_by_omega(integrations(r->unit), nptx, Df, spectrum);
    return 1;
}

// The readers of the model tables and period lists.
#include "CTpropag.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <cerrno>

#include "CUtil.h"
#include "fatal.h"
#include "korma_format.h"
#include "path_names.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

static_assert(QLN_PATH == 260, "the %259s conversion below reads into a QLN_PATH buffer");

FILE *open_model_file(const char *path)
{
    FILE *f = open_input(path);
    if (f == nullptr)
        qln_fatal("pb to open %s: %s\n", printable_text(path).c_str(), file_failure_reason(errno));
    return f;
}

[[noreturn]] void unreadable(FILE *f, const char *path)
{
    fclose(f);
    qln_fatal(" pb to read %s \n", path);
}

// The line of the value just read; f is closed, for the message of a run
// that ends.
int closing_line(FILE *f)
{
    const int line = CUtil().line_of_position(f);
    fclose(f);
    return line;
}

// The next number of f into *v, or the end of the run: no number, or one
// that is not finite (nan, inf, out of range).
void read_number(FILE *f, const char *path, double *v)
{
    if (fscanf(f, "%lf", v) != 1)
        unreadable(f, path);
    if (!std::isfinite(*v))
        qln_fatal(" pb to read %s line %d: not a finite number\n", path, closing_line(f));
}

// As read_number, for a group velocity or a quality factor: above 0, as the
// travel time and the attenuation divide by it.
void read_positive(FILE *f, const char *path, double *v)
{
    read_number(f, path, v);
    if (!(*v > 0.0))
        qln_fatal(" pb to read %s line %d: %g is not above 0\n", path, closing_line(f), *v);
}

// Writes what text holds from `from` on to echo, when not null.
void echo_tail(FILE *echo, const std::string &text, size_t from)
{
    if (echo != nullptr)
        fwrite(text.data() + from, 1, text.size() - from, echo);
}

// Key of a table read from path with its dimensions, by reader `kind`.
std::string table_key(char kind, const char *path, int rows, int cols)
{
    return std::string(1, kind) + std::to_string(rows) + "x" + std::to_string(cols) + ":" + path;
}

// Copies a kept rows x cols table back, row by row.
void copy_rows(const double *v, int rows, int cols, double (*table)[KORMA_MODEL_PERIODS])
{
    for (int r = 0; r < rows; r++)
        for (int k = 0; k < cols; k++)
            table[r][k] = *v++;
}

} // namespace

void CTpropag::read_model_table(const char *path, int regions, int periods,
                                double (*table)[KORMA_MODEL_PERIODS], FILE *echo)
{
    printf("%s:\n", path);
    const std::string key = table_key('T', path, regions, periods);
    if (const kept_table *t = find_kept_table(key)) {
        copy_rows(t->values.data(), regions, periods, table);
        if (echo != nullptr)
            fwrite(t->echo.data(), 1, t->echo.size(), echo);
        return;
    }
    kept_table read;
    FILE *f = open_model_file(path);
    char name[QLN_PATH];
    for (int r = 0; r < regions; r++) {
        // A longer name is cut: the rest of its word is skipped.
        if (fscanf(f, "%259s%*[^ \t\r\n\v\f]", name) != 1)
            unreadable(f, path);
        size_t from = read.echo.size();
        format_append(&read.echo, "%s\n", name);
        echo_tail(echo, read.echo, from);
        for (int k = 0; k < periods; k++) {
            double per;
            read_number(f, path, &per);
            read_positive(f, path, &table[r][k]);
            read.values.push_back(table[r][k]);
            from = read.echo.size();
            format_append(&read.echo, "per:%f vitesse[%d][%d] = %lf\n", per, r, k, table[r][k]);
            echo_tail(echo, read.echo, from);
        }
    }
    fclose(f);
    keep_table(key, std::move(read));
}

void CTpropag::read_model_matrix(const char *path, int rows, int cols,
                                 double (*table)[KORMA_MODEL_PERIODS])
{
    const std::string key = table_key('M', path, rows, cols);
    if (const kept_table *t = find_kept_table(key)) {
        copy_rows(t->values.data(), rows, cols, table);
        return;
    }
    kept_table read;
    FILE *f = open_model_file(path);
    for (int r = 0; r < rows; r++)
        for (int k = 0; k < cols; k++) {
            read_positive(f, path, &table[r][k]);
            read.values.push_back(table[r][k]);
        }
    fclose(f);
    keep_table(key, std::move(read));
}

void CTpropag::read_rayl_u_q_t(const char *path, int regions, int periods,
                               double (*U)[KORMA_MODEL_PERIODS],
                               double (*Q)[KORMA_MODEL_PERIODS], double *period_list)
{
    const std::string key = table_key('R', path, regions, periods);
    if (const kept_table *t = find_kept_table(key)) {
        // Kept in reading order: per period, the period, then U and Q of
        // each region.
        const double *v = t->values.data();
        for (int k = 0; k < periods; k++) {
            period_list[k] = *v++;
            for (int r = 0; r < regions; r++) {
                U[r][k] = *v++;
                Q[r][k] = *v++;
            }
        }
        return;
    }
    kept_table read;
    FILE *f = open_model_file(path);
    for (int k = 0; k < periods; k++) {
        read_number(f, path, &period_list[k]);
        read.values.push_back(period_list[k]);
        for (int r = 0; r < regions; r++) {
            read_positive(f, path, &U[r][k]);
            read_positive(f, path, &Q[r][k]);
            read.values.push_back(U[r][k]);
            read.values.push_back(Q[r][k]);
        }
    }
    fclose(f);
    keep_table(key, std::move(read));
}

void CTpropag::read_model_periods(const char *path, int count, double *list)
{
    const std::string key = table_key('P', path, 1, count);
    if (const kept_table *t = find_kept_table(key)) {
        for (int k = 0; k < count; k++)
            list[k] = t->values[static_cast<size_t>(k)];
        return;
    }
    kept_table read;
    FILE *f = open_model_file(path);
    for (int k = 0; k < count; k++) {
        read_number(f, path, &list[k]);
        read.values.push_back(list[k]);
    }
    fclose(f);
    keep_table(key, std::move(read));
}

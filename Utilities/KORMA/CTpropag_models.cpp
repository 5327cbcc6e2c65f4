// The readers of the model tables and period lists.
#include "CTpropag.h"

#include <cmath>
#include <cstdio>

#include "CUtil.h"
#include "fatal.h"
#include "path_names.h"
#include "safe_files.h"

namespace {

static_assert(QLN_PATH == 260, "the %259s conversion below reads into a QLN_PATH buffer");

FILE *open_model_file(const char *path)
{
    FILE *f = open_input(path);
    if (f == nullptr)
        qln_fatal("pb to open %s\n", path);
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

} // namespace

void CTpropag::read_model_table(const char *path, int regions, int periods,
                                double (*table)[KORMA_MODEL_PERIODS], FILE *echo)
{
    printf("%s:\n", path);
    FILE *f = open_model_file(path);
    char name[QLN_PATH];
    for (int r = 0; r < regions; r++) {
        // A longer name is cut: the rest of its word is skipped.
        if (fscanf(f, "%259s%*[^ \t\r\n\v\f]", name) != 1)
            unreadable(f, path);
        if (echo != nullptr)
            fprintf(echo, "%s\n", name);
        for (int k = 0; k < periods; k++) {
            double per;
            read_number(f, path, &per);
            read_positive(f, path, &table[r][k]);
            if (echo != nullptr)
                fprintf(echo, "per:%f vitesse[%d][%d] = %lf\n", per, r, k, table[r][k]);
        }
    }
    fclose(f);
}

void CTpropag::read_model_matrix(const char *path, int rows, int cols,
                                 double (*table)[KORMA_MODEL_PERIODS])
{
    FILE *f = open_model_file(path);
    for (int r = 0; r < rows; r++)
        for (int k = 0; k < cols; k++)
            read_positive(f, path, &table[r][k]);
    fclose(f);
}

void CTpropag::read_rayl_u_q_t(const char *path, int regions, int periods,
                               double (*U)[KORMA_MODEL_PERIODS],
                               double (*Q)[KORMA_MODEL_PERIODS], double *period_list)
{
    FILE *f = open_model_file(path);
    for (int k = 0; k < periods; k++) {
        read_number(f, path, &period_list[k]);
        for (int r = 0; r < regions; r++) {
            read_positive(f, path, &U[r][k]);
            read_positive(f, path, &Q[r][k]);
        }
    }
    fclose(f);
}

void CTpropag::read_model_periods(const char *path, int count, double *list)
{
    FILE *f = open_model_file(path);
    for (int k = 0; k < count; k++)
        read_number(f, path, &list[k]);
    fclose(f);
}

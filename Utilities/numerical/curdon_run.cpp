#include "curdon_run.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fatal.h"
#include "matrice.h"
#include "path_names.h"
#include "text_fields.h"
#include "tool_support.h"
#include "xy_data.h"

int curdon_main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++)
        printf("argument: %d %s\n", i, argv[i]);
    if (argc != 4)
        qln_fatal(" usage: curdon REGULAR/NON_REGULAR DT FILE_NAME\n");
    const int regular = strcmp(argv[1], "REGULAR") == 0;
    printf(regular ? "data are regularly sampled\n" : "data are NOT regularly sampled\n");
    double dt = 0.0;
    if (!whole_double(argv[2], &dt) || !(dt > 0.0))
        qln_fatal(" the new sampling period must be a number > 0: %s\n", argv[2]);
    return Process_XY(regular, dt, argv[3]);
}

double new_point_count(int n, double old_dt, double dt)
{
    const double q = n * old_dt / dt;
    const double nearest = std::nearbyint(q);
    return std::fabs(q - nearest) <= 1e-9 * std::fabs(nearest) ? nearest : std::trunc(q);
}

namespace {

// Ends with -1 after a message at the first X that is not above the one
// before it: both splines find their intervals in increasing X.
void require_increasing(int n, const double *x, const char *path)
{
    for (int i = 1; i < n; i++)
        if (!(x[i] > x[i - 1]))
            qln_fatal(" pb: X does not increase at line %d of %s (%g after %g)\n", i + 1, path,
                      x[i], x[i - 1]);
}

} // namespace

int Process_XY(int regular, double dt, const char *path)
{
    char out_path[QLN_PATH];
    suffixed_path(out_path, path, "_interp");
    const int n = count_XY_data(path);
    const int needed = regular ? 2 : 3;
    if (n < needed)
        qln_fatal(" %d points in %s: at least %d are needed\n", n, path, needed);
    vecteur x = need_vect(n);
    vecteur y = need_vect(n);
    read_XY_all(n, path, x, y);

    // The first interval stands for the whole file. When it gives fewer
    // points than the file holds (a larger DT, or a first interval of 0 or
    // less), nothing is done; otherwise every X must increase (checked
    // first: no DT helps then) and the grid must stay within its bound.
    const double old_dt = x[1] - x[0];
    const double count = new_point_count(n, old_dt, dt);
    if (count >= n) {
        require_increasing(n, x, path);
        if (count > CURDON_MAX_POINTS)
            qln_fatal(" too many new points: Dt: %g old_Npt:%d old_Dt:%g gives more than %d\n", dt,
                      n, old_dt, CURDON_MAX_POINTS);
    }
    const int m = count < -INT_MAX ? -INT_MAX : static_cast<int>(count);
    printf("New number of points: %d new sampling peridd Dt: %f  old_Npt:%d old_Dt:%f \n", m, dt,
           n, old_dt);
    if (m < n) {
        printf(" the new sampling period must be < to the old one:  dt_new: %f  dt_old: %f\n", dt,
               old_dt);
        free_vect(x);
        free_vect(y);
        return 0;
    }

    vecteur xo = need_vect(m);
    vecteur yo = need_vect(m);
    if (regular)
        QLN_curdonol(0, n - 1, m, dt, x, y, xo, yo);
    else if (QLN_over_samp_non_regular(n, m, dt, x, y, xo, yo) != 1)
        qln_fatal("pb to alloc\n");
    write_XY_data(m, out_path, xo, yo);
    printf("interpolated file is  written in : %s\n", out_path);
    free_vect(x);
    free_vect(y);
    free_vect(xo);
    free_vect(yo);
    return 1;
}

/*
 * Fits a least-squares polynomial of the requested order to a two-column file and writes the
 * fitted ordinate at each input abscissa to the same path with "_estim" appended. Every check
 * (arguments, output path, point count, order against points, distinct abscissae) runs before any
 * fit, so a refused run writes nothing.
 */
#include "morrit_run.h"

#include <cstdio>

#include "fatal.h"
#include "matrice.h"
#include "path_names.h"
#include "text_fields.h"
#include "tool_support.h"
#include "xy_data.h"

int morrit_main(int argc, char **argv)
{
    if (argc < 3) {
        printf("narg: %d, usage: morrit FILE_to_read polynomial_ORDER \n", argc);
        return 0;
    }
    const char *path = argv[1];
    char out_path[QLN_PATH];
    // The output path is built first, so a path too long for QLN_PATH ends the run before the data
    // file is read.
    suffixed_path(out_path, path, "_estim");
    int order = 0;
    if (!whole_int32(argv[2], &order) || order < 0)
        qln_fatal(" the polynomial order must be an integer >= 0: %s\n", argv[2]);

    const int n = count_XY_data(path);
    if (n < 3)
        qln_fatal(" %d points in %s: at least 3 are needed\n", n, path);
    // A polynomial of order k has k + 1 coefficients: with 5 points, orders 0 to 4 pass and order
    // 5 is refused.
    if (order >= n)
        qln_fatal(" %d points in %s: too few for a polynomial of order %d\n", n, path, order);
    vecteur x = need_vect(n);
    vecteur y = need_vect(n);
    read_XY_all(n, path, x, y);
    // Fewer different abscissae than coefficients leave the normal
    // equations singular.
    if (distinct_count(n, x) < order + 1)
        qln_fatal(" %s has fewer than %d different X: too few for a polynomial of order %d\n",
                  path, order + 1, order);

    // smoothing_poly gets the coefficient count, order + 1, and replaces y with the fitted values
    // while x stays as read, so each written X keeps its own estimate.
    if (!smoothing_poly(order + 1, n, x, y))
        qln_fatal(" pb: the polynomial fit of %s is refused: nothing written\n", path); // smoothing_poly said why
    write_XY_data(n, out_path, x, y);
    printf("Estimated polynomial of order %d is written in : %s\n", order, out_path);
    free_vect(x);
    free_vect(y);
    printf(" End\n");
    return 0;
}

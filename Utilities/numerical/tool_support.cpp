/*
 * Helpers for the numerical tools: allocation and finiteness checks that end the program on
 * failure, a count of distinct values and a bounded path join.
 */
#include "tool_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fatal.h"
#include "path_names.h"

vecteur need_vect(int n)
{
    vecteur v = alloc_vect(n);
    if (v == nullptr)
        qln_fatal("pb to alloc\n");
    return v;
}

mat need_mat(int rows, int cols)
{
    mat A = alloc_mat(rows, cols);
    if (A == nullptr)
        qln_fatal("pb to alloc\n");
    return A;
}

void require_finite(const char *what, int n, const double *v)
{
    for (int i = 0; i < n; i++)
        if (!std::isfinite(v[i]))
            qln_fatal(" pb: %s is not finite\n", what);
}

int distinct_count(int n, const double *v)
{
    std::vector<double> s(v, v + n);
    std::sort(s.begin(), s.end());
    // The sorted copy puts equal values side by side, so std::unique keeps one of each: {2, 1, 2}
    // sorts to {1, 2, 2} and gives 2.
    return static_cast<int>(std::unique(s.begin(), s.end()) - s.begin());
}

void suffixed_path(char *dst, const char *path, const char *suffix)
{
    // snprintf returns the length the whole text would need, so a value of QLN_PATH or more means
    // the path was cut.
    const int len = snprintf(dst, QLN_PATH, "%s%s", path, suffix);
    if (len < 0 || len >= QLN_PATH) {
        dst[0] = '\0';
        qln_fatal(" output path too long: %s%s\n", path, suffix);
    }
}

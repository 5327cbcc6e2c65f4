#include "tool_support.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fatal.h"
#include "path_names.h"
#include "text_fields.h"

namespace {

// True when only white space is left at p.
bool only_space(const char *p)
{
    while (*p != '\0' && isspace(static_cast<unsigned char>(*p)))
        p++;
    return *p == '\0';
}

} // namespace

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
    return static_cast<int>(std::unique(s.begin(), s.end()) - s.begin());
}

bool scan_whole_double(const char *text, double *value)
{
    const char *p = text;
    double v;
    if (!scan_double(&p, &v) || !only_space(p) || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool scan_whole_int(const char *text, int *value)
{
    const char *p = text;
    int32_t v;
    if (!scan_int32(&p, &v) || !only_space(p))
        return false;
    *value = v;
    return true;
}

void suffixed_path(char *dst, const char *path, const char *suffix)
{
    const int len = snprintf(dst, QLN_PATH, "%s%s", path, suffix);
    if (len < 0 || len >= QLN_PATH) {
        dst[0] = '\0';
        qln_fatal(" output path too long: %s%s\n", path, suffix);
    }
}

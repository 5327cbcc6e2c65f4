// The library's absolute zero for norms and pivots, and the division that
// honours it. Internal to the library's sources.
#ifndef QLN_MAT_TOLERANCE_H
#define QLN_MAT_TOLERANCE_H

#include <cmath>

#include "mat_types.h"

const dReaL MAT_ZERO = 1e-18;

// a / b, or 0 when |b| <= 1e-18 (a negligible pivot or norm).
inline dReaL ratio_or_zero(dReaL a, dReaL b)
{
    return (std::fabs(b) > MAT_ZERO) ? a / b : 0.0;
}

#endif

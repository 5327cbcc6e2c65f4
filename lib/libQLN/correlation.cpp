/*
 * Accumulates each lag's products into c in place; it never clears c, and only c[start..end)
 * changes.
 */
#include "correlation.h"

void QLN_InterCorIII(int start, int end, float a[], float b[], float c[])
{
    const int L = end - start;
    for (int s = 0; s < L; s++)
        for (int i = 0; i < L - s; i++)
            c[start + s] = static_cast<float>(c[start + s] + static_cast<double>(a[start + i]) * b[start + s + i]);
}

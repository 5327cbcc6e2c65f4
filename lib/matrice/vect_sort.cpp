// Selection sorts of a vector.
#include <cstdio>

#include "least_squares.h"

namespace {

// Moves to each position i the last of the extreme values of v[i..n-1]
// (largest when descending, smallest otherwise).
void selection_sort(int n, vecteur v, bool descending)
{
    for (int i = 0; i < n; i++) {
        int best = i;
        for (int j = i; j < n; j++)
            if (descending ? v[j] >= v[best] : v[j] <= v[best])
                best = j;
        const dReaL t = v[i];
        v[i] = v[best];
        v[best] = t;
    }
}

} // namespace

void QLN_sort_by_max(int n, vecteur v) { selection_sort(n, v, true); }

void QLN_sort_by_min(int n, vecteur v)
{
    selection_sort(n, v, false);
    for (int i = 0; i < n; i++)
        printf(" %f \n", v[i]);
    printf("----------------------------\n");
}

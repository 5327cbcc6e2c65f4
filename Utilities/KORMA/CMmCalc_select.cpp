// The station value: the largest per-period magnitude over a range, and
// its choice beyond the first run of periods clear of the noise.
#include "CMmCalc.h"

#include <cmath>
#include <cstdio>
#include <vector>

double CMmCalc::mm_max_in_range(int first, int end, int *index, double *period,
                                const double *values, const double *periods)
{
    int best = first;
    for (int i = first; i < end; i++)
        if (values[i] >= values[best])
            best = i;
    *index = best;
    *period = periods[best];
    return values[best];
}

void CMmCalc::select_mm_plateau(char wave, int n, double snr_min, double per_min, double per_max,
                                double depth, const mm_spectrum *spe, mm_accumulator *acc)
{
    const double *P = spe->period, *S = spe->snr;
    // Without a search (too short a band, Love below 70 km) the preliminary
    // choice stands: its index lies in the band, and the line is marked.
    if (n < 5) {
        acc->no_plateau = 1;
        if (acc->idx >= 0 && acc->idx < n)
            acc->last_snr = S[acc->idx];
        return;
    }
    if (wave == 1 && depth > 70.0) {
        acc->last_period = 0.0;
        acc->last_snr = 0.0;
        acc->no_plateau = 1;
        return;
    }
    const double *row = acc->Mm[acc->count];
    int imin = n - 1, imax = n;
    for (int i = 0; i < n; i++) {
        if (P[i] <= per_min) {
            imin = i;
            break;
        }
    }
    for (int i = 0; i < n; i++) {
        if (P[i] <= per_max) {
            imax = i;
            break;
        }
    }
    printf(" index_MIN :%d (permin:%5.1f  index_MAX: %d per_max: %5.1f\n", imin, per_min, imax,
           per_max);
    // An index qualifies when its ratio and those of two periods on each
    // side reach the threshold.
    std::vector<char> marked(static_cast<size_t>(n), 0);
    for (int i = imin - 2; i >= imax + 2; i--) {
        bool ok = true;
        for (int k = i - 2; k <= i + 2; k++)
            ok = ok && S[k] >= snr_min;
        marked[static_cast<size_t>(i)] = ok;
    }
    int top = -1;
    for (int i = imin; i >= imax && i >= 0; i--) {
        if (marked[static_cast<size_t>(i)]) {
            top = i;
            break;
        }
    }
    if (top >= 0) {
        int low = top;
        while (low > 0 && marked[static_cast<size_t>(low - 1)])
            low--;
        acc->last_Mm = mm_max_in_range(low - 1, imin, &acc->idx, &acc->last_period, row, P);
        acc->no_plateau = 0;
    } else {
        acc->last_Mm = row[imin];
        acc->idx = imin;
        acc->no_plateau = 1;
    }
    acc->last_Mo = pow(10.0, acc->last_Mm + 13.0);
    acc->last_period = P[acc->idx];
    acc->last_snr = S[acc->idx];
}

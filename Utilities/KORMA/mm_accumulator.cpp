/*
 * Builds accumulators with calloc and grows row count and periods on demand; a row's readable
 * length is Mm_len, which mm_row_value checks before any read.
 */
#include "mm_accumulator.h"

#include <cstdlib>
#include <cstring>

mm_accumulator *alloc_mm_accumulator(int nfiles)
{
    mm_accumulator *acc = static_cast<mm_accumulator *>(calloc(1, sizeof(mm_accumulator)));
    if (acc == nullptr)
        return nullptr;
    // An nfiles of zero or less still gets one entry, so Mm_sta[0] exists.
    const int n = nfiles > 0 ? nfiles : 1;
    acc->Mm_sta = static_cast<double *>(calloc(static_cast<size_t>(n), sizeof(double)));
    if (acc->Mm_sta == nullptr) {
        free(acc);
        return nullptr;
    }
    acc->nsta = n;
    return acc;
}

void free_mm_accumulator(mm_accumulator *acc)
{
    if (acc == nullptr)
        return;
    for (double *row : acc->Mm)
        free(row);
    free(acc->Mm_sta);
    free(acc->periods);
    free(acc);
}

double *mm_station_row(mm_accumulator *acc, int n)
{
    const int r = acc->count;
    if (r < 0 || r >= KORMA_MAX_STATIONS || n < 1)
        return nullptr;
    if (n > acc->nperiods) {
        double *p = static_cast<double *>(realloc(acc->periods, static_cast<size_t>(n) * sizeof(double)));
        if (p == nullptr)
            return nullptr;
        // realloc leaves the added tail undefined: zeroing it keeps old periods and makes new ones
        // 0, e.g. 300 growing to 500 clears 300 to 499.
        memset(p + acc->nperiods, 0, static_cast<size_t>(n - acc->nperiods) * sizeof(double));
        acc->periods = p;
        acc->nperiods = n;
    }
    // The old row is freed only once the new one exists, so a failure leaves it intact.
    if (acc->Mm[r] == nullptr || acc->Mm_len[r] < n) {
        double *row = static_cast<double *>(calloc(static_cast<size_t>(n), sizeof(double)));
        if (row == nullptr)
            return nullptr;
        free(acc->Mm[r]);
        acc->Mm[r] = row;
    }
    // Cleared even when reused, so a station retried on the same row starts from zeros.
    memset(acc->Mm[r], 0, static_cast<size_t>(n) * sizeof(double));
    acc->Mm_len[r] = n;
    return acc->Mm[r];
}

double mm_row_value(const mm_accumulator *acc, int r, int k)
{
    if (r < 0 || r >= KORMA_MAX_STATIONS || acc->Mm[r] == nullptr || k < 0 || k >= acc->Mm_len[r])
        return 0.0;
    return acc->Mm[r][k];
}

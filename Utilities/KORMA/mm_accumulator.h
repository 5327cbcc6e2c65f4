// Allocation, release and bounded reading of the per-wave magnitude
// accumulators (the record is in korma_records.h). The station loop
// allocates one per wave type before its first station, with one Mm_sta
// entry per listed file; it stores each station's magnitude in
// Mm_sta[count] and advances count for an accepted station, and releases
// the accumulator after the network statistics. The magnitude computation
// sizes, clears and fills row count itself (mm_station_row).
#ifndef KORMA_MM_ACCUMULATOR_H
#define KORMA_MM_ACCUMULATOR_H

#include "korma_records.h"

// A zero-filled accumulator whose Mm_sta holds nfiles entries (at least
// one), with no rows and no periods yet. Returns null when memory runs out.
mm_accumulator *alloc_mm_accumulator(int nfiles);

// Releases the rows, Mm_sta, periods and the record itself; null does
// nothing.
void free_mm_accumulator(mm_accumulator *acc);

// Makes row `count` n entries long and zero-filled, and periods at least n
// long (new entries 0). Returns the row; null when count has reached
// KORMA_MAX_STATIONS, n < 1 or memory runs out (the row is then unchanged).
double *mm_station_row(mm_accumulator *acc, int n);

// Mm[r][k] of the accumulator; 0.0 when r or k lies outside the rows.
double mm_row_value(const mm_accumulator *acc, int r, int k);

#endif

// Removal of the mean, a least-squares line, a least-squares polynomial or a
// running average from x[start..end), in place.
#ifndef QLN_TRENDS_H
#define QLN_TRENDS_H

// Subtracts the mean of the range (summed in double). An empty range is
// left alone.
void QLN_centrage(int start, int end, float x[]);

// Subtracts the least-squares line a i + b fitted against the absolute index
// i (its sums taken in i shifted by its mean and divided by its spread, so
// that a range far into a long trace keeps its digits). A range of fewer
// than two samples is left unchanged.
void QLN_trend(int start, int end, float x[]);

// Subtracts the least-squares polynomial of the given degree in t = k dt,
// fitted and printed by smoothing_poly; x is unchanged when that refuses the
// fit. Prints " pb to alloc z_in " / " pb to alloc z_out " and ends the
// program with status -1 when its vectors cannot be allocated.
void QLN_remove_trend(int start, int end, int degree, double dt, float x[]);

// Subtracts the running average avg[start] = x[start], avg[i+1] = a avg[i] +
// b x[i], so x[start] becomes 0. Returns 1 (an empty range is left alone); 0
// with x unchanged and " insufficient  space for calloc in l_ta !\n" when the
// scratch average cannot be allocated.
int QLN_lta(double a, double b, int start, int end, float x[]);

#endif

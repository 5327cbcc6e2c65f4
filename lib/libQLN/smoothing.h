// Triangular smoothing, median and running median of traces, in place.
#ifndef QLN_SMOOTHING_H
#define QLN_SMOOTHING_H

// 7-point triangular smoothing, weights (1 2 3 4 3 2 1)/16, for i = start+3
// while i < end-3 in increasing order, in place (samples on the left are
// already smoothed); the first and last three samples stay.
void QLN_lissage_triang(int start, int end, float x[]);

// Sorts v[0..n) ascending in place (selection sort) and returns v[n/2], the
// upper middle value for even n. n <= 0 reads nothing and returns 0.
float QLN_tri_median(int n, float v[]);

// Running median of width samples, h = width/2: for i = start+h while
// i < end-h, x[i] becomes the median of x[i-h .. i-h+width-1], in place; the
// first and last h samples stay. width <= 0 changes nothing. Returns 1; 0
// silently, with x unchanged, when the window cannot be allocated.
int QLN_despike(int start, int end, int width, float x[]);

#endif

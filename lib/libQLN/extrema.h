// Extremes of a trace range x[start..end) and of two doubles.
#ifndef QLN_EXTREMA_H
#define QLN_EXTREMA_H

// Largest value of x[start..end), compared in double; x is read only.
// An empty range (end <= start) returns x[start].
float h_maxi(int start, int end, const float *x);

// Smallest value of x[start..end), compared in double; x is read only.
// An empty range (end <= start) returns x[start].
float h_mini(int start, int end, const float *x);

// a when b > a, else b (b also when the two are equal or unordered).
double dMini(double a, double b);

// a when a > b, else b (b also when the two are equal or unordered).
double dMaxi(double a, double b);

// Largest magnitude |x[i]| of x[start..end); its index goes to *index.
// Ties go to the later sample; an empty range returns x[start] and leaves
// *index untouched.
double get_maxi(int start, int end, int *index, const float *x);

#endif

// Cross-correlation of two trace ranges.
#ifndef QLN_CORRELATION_H
#define QLN_CORRELATION_H

// Adds to c[start+s], for each lag s = 0..L-1 (L = end - start), the sum
// over i = 0..L-1-s of a[start+i] b[start+s+i]; each product is formed in
// double and added to c as a float. c is read and written; clear it first.
void QLN_InterCorIII(int start, int end, float a[], float b[], float c[]);

#endif

// Storage types of the matrix library.
//
// A `mat` (or `fmat`) is an array of row pointers into one contiguous,
// zero-filled, row-major block: row 0 points at the block start, row i at
// block + i*cols. Nothing else is stored: every routine takes the dimensions
// as leading arguments, rows before columns, and trusts them.
// Vectors are plain arrays without a length. All storage is allocated with
// calloc, so a vector may be released with the standard free.
#ifndef QLN_MAT_TYPES_H
#define QLN_MAT_TYPES_H

typedef double dReaL;
typedef float ReaL;

typedef dReaL **mat;
typedef ReaL **fmat;
typedef dReaL *vecteur;
typedef ReaL *fvecteur;

#endif

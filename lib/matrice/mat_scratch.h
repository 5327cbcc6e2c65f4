// Scratch storage of the solvers, released on every return path.
#ifndef QLN_MAT_SCRATCH_H
#define QLN_MAT_SCRATCH_H

#include <memory>

#include "mat_storage.h"

struct mat_release {
    void operator()(dReaL **A) const { free_mat(A); }
};
struct vect_release {
    void operator()(dReaL *v) const { free_vect(v); }
};

// Owns a mat (or a vecteur) made by alloc_mat (alloc_vect); null when the
// allocation failed. get() gives the plain storage to the library routines.
typedef std::unique_ptr<dReaL *, mat_release> scratch_mat;
typedef std::unique_ptr<dReaL, vect_release> scratch_vect;

#endif

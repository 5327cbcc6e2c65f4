// The matrix and numerical library: include this one header.
#ifndef QLN_MATRICE_H
#define QLN_MATRICE_H

#include "mat_types.h"
#include "mat_storage.h"
#include "mat_ops.h"
#include "mat_print.h"
#include "mat_scalar.h"
#include "eigen_sym.h"
#include "least_squares.h"
#include "fit_rules.h"
#include "scaled_abscissa.h"
#include "regression.h"
#include "poly_fit.h"
#include "splines.h"
#include "cardan.h"
#include "inversion.h"
#include "eigen_general.h"

#endif

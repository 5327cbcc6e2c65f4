// The signal-processing library: include this one header.
#ifndef QLN_LIBQLN_H
#define QLN_LIBQLN_H

#include "matrice.h"

#include "calendar.h"
#include "extrema.h"
#include "geodesy.h"

#include "path_names.h"
#include "dir_listing.h"
#include "lister.h"

#endif

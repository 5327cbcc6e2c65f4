// Complex arithmetic of floats and of doubles: include this one header.
#ifndef QLN_CPX_H
#define QLN_CPX_H

#include "cpx_types.h"
#include "dcomplex.h"
#include "fcomplex.h"
#include "pz_response.h"

#endif

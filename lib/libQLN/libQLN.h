// The signal-processing library: include this one header.
#ifndef QLN_LIBQLN_H
#define QLN_LIBQLN_H

#include "matrice.h"

#include "calendar.h"
#include "extrema.h"
#include "geodesy.h"

#include "path_names.h"
#include "safe_files.h"
#include "fatal.h"
#include "console.h"
#include "program_start.h"
#include "shell_command.h"
#include "run_log.h"
#include "dir_listing.h"
#include "lister.h"

#include "byte_order.h"
#include "text_fields.h"
#include "sac_header.h"
#include "sac_readers.h"
#include "sac_start.h"

#include "fft.h"
#include "analytic_signal.h"
#include "correlation.h"
#include "fourier_series.h"
#include "attenuation.h"

#include "trends.h"
#include "tapers.h"
#include "smoothing.h"
#include "scaling.h"

#include "butterworth.h"
#include "second_order_filters.h"
#include "compensators.h"
#include "integrators.h"

#endif

// One KORMA run: configuration, arguments, directories, conversion or the
// station loop, and the closing messages.
#ifndef KORMA_RUN_H
#define KORMA_RUN_H

#include <cstddef>

#include "korma_records.h"

// The whole run for the command line argc/argv. Returns 1 after a completed
// run; every other ending is an exit (0 for a wrong argument count, a
// request for the usage (no argument, -h, --help) or no file to process,
// -1 for a fatal error).
int korma_main(int argc, char **argv);

// Path of the configuration file: "$TOLVACFGDIR/KORMA_1_17.ini", or
// "KORMA_1_17.ini" when TOLVACFGDIR is unset or empty. False when it does
// not fit.
bool config_file_path(char *dst, size_t size);

// Stores arguments 1 to 9 into *cfg, echoing format, selection and region,
// and computes the origin's day of the year. False, after a message naming
// the argument, when one does not fit, a text argument holds a control
// character (control_character_fault) or one is no valid date, time or
// number.
bool store_arguments(char **argv, mm_config *cfg);

// Replaces result_dir by the event directory RES_<y>_<m>_<d>_<h>_<mn>_<region>
// inside it and forms the paths of the logs and result tables. False, after
// a message, when a path would not fit.
bool form_run_paths(mm_config *cfg);

#endif

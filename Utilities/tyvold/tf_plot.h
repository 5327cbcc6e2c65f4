// The figure of one trace: the plot script for GMT's command-line tools,
// run in a directory of its own and left in the working directory.
#ifndef TF_PLOT_H
#define TF_PLOT_H

#include <string>

#include "tyvold_records.h"

// Name of the plot script, in the working directory.
extern const char tf_script_name[];

// Tick intervals of the figure's axes: from the time axis's end (s), from
// Fmax - Fmin (frequency, Hz) and from maxi - mini (amplitude; past its
// table the 1-2-5 steps go on, so that any range gets 2 to 5 ticks).
double tf_time_tick(double tmax);
double tf_frequency_tick(double band);
double tf_amplitude_tick(double range);

// True when text may be placed in the plot script: no white space, none of
// * ? [ ] ~ # $ ` \ " ' ; & | < > ( ) { } !, and no leading "-". The
// interpreter acts on these even inside double quotes or in a path.
bool script_safe(const char *text);

// The six lines of the plot script drawing the grid of *plot into figure:
// the grid laid out on the frequency indices kmin..kmax of its rows and its
// cells at their windows' centres (start + time_step: a window lasts two
// time steps), the frame labelled kmin Df..kmax Df Hz, both panels over
// the trace, 0 to trace_end. Paths are written as they are given.
std::string tf_script_text(const tf_plot &plot, const char *figure);

// Reads both text files of the trace back into *plot, writes the plot
// script drawing "<log_dir>/<name>.ps" and runs it ("sh -e") in a fresh
// directory of its own in the working directory (paths made absolute),
// then renames the script, TF.grd and tempo.cpt into the working
// directory. Returns 1 when every line of the script succeeded and the
// figure ends with its %%EOF trailer; 0, after a message, when the trace
// gets no figure: a path that does not fit, a decibel grid without a
// colour range, a value the interpreter would act on, an output that
// cannot be made, a failed script or a figure cut short. Ends the run
// (-1) when the script cannot be written or put in place (after a key when
// the input is a terminal).
int gmt_plot_time_freq(const char *name, tf_plot *plot);

#endif

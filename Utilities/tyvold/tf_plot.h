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

// text as one word of the plot script: in single quotes, a quote inside
// written as '\''. Any text but one holding a newline is carried as it
// stands.
std::string script_quoted(const char *text);

// text as it may stand inside double quotes of the plot script (a title):
// $ ` " and \ each preceded by a backslash.
std::string script_in_double_quotes(const char *text);

// The six lines of the plot script drawing the grid of *plot into figure,
// each path quoted (script_quoted). GMT reads the grid file and the trace
// text file from its standard input, so that no path is parsed by GMT
// itself; the grid, colour table and figure are written where the script
// runs. The grid is laid out on the frequency indices kmin..kmax of its
// rows and its cells at their windows' centres (start + time_step: a
// window lasts two time steps); the frame is labelled kmin Df..kmax Df
// Hz, both panels over the trace, 0 to trace_end. Every cell takes a
// colour of the table: one beyond its ends takes the end's colour.
std::string tf_script_text(const tf_plot &plot, const char *figure);

// Reads both text files of the trace back into *plot, writes the plot
// script and runs it ("sh -e") in a fresh directory of its own in the
// working directory, where GMT writes the grid, the colour table and the
// figure; the grid and trace text files are named relative to that
// directory when relative. Only when every line succeeded and the figure
// ends with its %%EOF trailer is the figure copied to
// "<log_dir>/<name>.ps" (written beside it, renamed into place) and are
// TF.grd and tempo.cpt renamed into the working directory; the script is
// renamed there in any case. Returns 1 when the figure is in place; 0,
// after a message, when the trace gets no figure: a path that does not
// fit, a decibel grid without a colour range, a value holding a newline,
// an output that cannot be made, a failed script or a figure cut short
// (" pb to write <figure>"); earlier files then stay as they were. Ends
// the run (-1) when the script cannot be written or put in place (after a
// key when the input is a terminal).
int gmt_plot_time_freq(const char *name, tf_plot *plot);

#endif

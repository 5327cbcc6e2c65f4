// One tyvold run: the command line, the listing of DIR_IN and, for every
// trace listed, its analysis, text files and figure.
#ifndef TYVOLD_RUN_H
#define TYVOLD_RUN_H

#include "tyvold_records.h"

// The numbers of the command line.
struct tf_request {
    double fmin;       // FMIN, Hz
    double fmax;       // FMAX, Hz (capped per trace at 1/(4 dt))
    double window_len; // WINDOW_LEN_Sec, s (0: 50 dt)
};

// A fresh analysis record: no matrix, Hamming windows, smoothing on.
tf_param tf_param_initial();

// The whole run for argc/argv. Returns 0 after a completed run (the
// closing line counts the figures made) and for a wrong argument count
// (usage); ends with -1 after a message when an argument is too long for
// its field or is no number, or when the listing is refused.
int tyvold_main(int argc, char **argv);

// One trace: analysis of p->signal (header *h, reference time t0; first
// only dates the title), text files into QLN_LOG and dir_out, then the
// figure, the working directory, dir_out and QLN_LOG locked against other
// runs meanwhile. Returns 1 when the figure was made, 0 (after a message)
// when the trace got none.
int main_app(int first, double t0, tf_param *p, const sac *h, const char *name,
             const char *dir_out, const tf_request &req);

#endif

// pallow: a straight line y = a x + b fitted to a two-column data file by
// the regression routine, the normal equations, the polynomial fit, the
// singular values and Householder QR, each printing its figures.
#ifndef NUMERICAL_PALLOW_RUN_H
#define NUMERICAL_PALLOW_RUN_H

// pallow FILE_to_read (extra arguments ignored). Without an argument prints
// the usage and returns 0. The file is counted, then read once: every fit
// starts from the same points. Waits for a key after each of the three
// least-squares solvers (at once at end of input). Returns 0; ends with -1
// after a message when the file cannot be read, holds fewer than 3 points
// (the residual error has n - 2 degrees of freedom) or a single abscissa,
// or a solver gives a value that is not finite.
int pallow_main(int argc, char **argv);

#endif

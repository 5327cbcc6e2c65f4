// morrit: a least-squares polynomial of a given order fitted to a
// two-column data file; the fitted values at the input abscissae are
// written beside the input ("<file>_estim").
#ifndef NUMERICAL_MORRIT_RUN_H
#define NUMERICAL_MORRIT_RUN_H

// morrit FILE_to_read polynomial_ORDER (extra arguments ignored). With
// fewer arguments prints the usage and returns 0. Returns 0 after writing
// the fitted curve; ends with -1 after a message, writing nothing, when the
// order is not an integer >= 0, the output path does not fit, the file
// holds fewer than 3 points (the residual error has n - 2 degrees of
// freedom) or fewer different abscissae than the order + 1 coefficients,
// or the fitted curve is not finite.
int morrit_main(int argc, char **argv);

#endif

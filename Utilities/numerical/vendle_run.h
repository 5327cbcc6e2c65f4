// vendle: one built-in 4 x 4 linear system solved by six solvers of the
// matrix library in turn, the system restored before each.
#ifndef NUMERICAL_VENDLE_RUN_H
#define NUMERICAL_VENDLE_RUN_H

// Runs the six solvers, printing each one's figures and solution; waits for
// a key after the singular-value and the Householder solvers (at once at
// end of input). Arguments are ignored. Returns 0.
int vendle_main(int argc, char **argv);

#endif

// Two-column data files: one point "X Y" a line, the two numbers separated
// by white space. A file is read from its start up to the first line that
// does not give two finite numbers; nothing after that line counts. Files
// are written one point a line, "%lf\t%lf\n" (X, a tab, Y, six decimals).
// Each routine prints its progress lines and ends the program with status
// -1 (" pb to open <path>: <reason>\n") when its file cannot be opened.
#ifndef NUMERICAL_XY_DATA_H
#define NUMERICAL_XY_DATA_H

// Number of leading lines of the file at path that give two numbers (a
// byte-order mark at its start skipped); prints "%d points read in %s\n".
// Only the first 1023 characters of a line are looked at. Ends with -1 (" pb to read %s\n") on a read error.
int count_XY_data(const char *path);

// Reads at most n points into x[0..n) and y[0..n); prints " read data in
// %s\n" and "%d points read in %s\n". Returns the number read; x[i], y[i]
// beyond it are left as they were.
int read_XY_data(int n, const char *path, double *x, double *y);

// read_XY_data, then ends with -1 (" pb: %s changed while read ...") when
// the file no longer gives n points: the caller's count came from an
// earlier look at the file.
void read_XY_all(int n, const char *path, double *x, double *y);

// For a fit that starts again from the points read earlier from path:
// copies their n ordinates y0 into y and prints the lines that
// read_XY_data printed for them, without reading the file again (the
// abscissae, which a fit only reads, are still as read).
void restore_Y_data(int n, const char *path, const double *y0, double *y);

// Writes the n points to path, whole or not at all: under a private name
// beside it, renamed into place once every line is written (result_file.h;
// never through a symbolic link). Prints "write_data in %s\n" and "%d
// points written in %s\n". Returns n. A value that is not finite ends with
// -1 before anything is opened; a failed write (a full disk, a file-size
// limit) ends with -1 after " pb to write <path>: <reason>\n", the earlier file at path
// as it was; a stop by a signal leaves it as it was too.
int write_XY_data(int n, const char *path, double *x, double *y);

#endif

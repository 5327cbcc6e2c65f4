// The brolle program: every SAC binary file of a directory matching a
// pattern, with the bytes of each header number and sample reversed, into
// a file of the same name in a target directory.
#ifndef BROLLE_RUN_H
#define BROLLE_RUN_H

// Asks for the source directory, the target directory and the pattern,
// creates the target directory when missing, lists and converts. Returns 0
// after " end of program"; every failure exits -1 after its message (files
// converted before it stay).
int brolle_main();

// Converts the file at in_path into target_dir/<its name>. The input is
// read and checked before the target is opened, and the target is written
// under a private name beside it and renamed into place once whole
// (result_file.h): a refused input, a failed write or a stop leaves the
// target as it was (or absent). Exits -1 after a message when a path is
// too long, a file cannot be opened, read or written, the target is the
// source file itself, or NPTS is negative or more than the file holds.
void convert_sac_file(const char *in_path, const char *target_dir);

#endif

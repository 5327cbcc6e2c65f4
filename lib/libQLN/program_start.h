// What every program does first.
#ifndef QLN_PROGRAM_START_H
#define QLN_PROGRAM_START_H

// Puts /dev/null on any of descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later takes its number: a listing or output
// file would otherwise receive the console lines, or a pause read an input
// file away. Call it first in main, before anything is opened.
void keep_standard_descriptors();

#endif

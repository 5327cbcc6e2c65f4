// One tornel run: arguments, "tornel.ini", the destination directory, the
// listing of the source directory and the conversion of each trace.
#ifndef TORNEL_RUN_H
#define TORNEL_RUN_H

// The whole run for the command line argc/argv: tornel SOURCE_DIR DEST_DIR
// SELECT. The closing lines count the traces, " <n> of <listed> traces
// converted, <k> not converted", before "end". Returns 0 when every listed
// trace was converted (or none matched), 1 when any was not (two traces
// that map to one WAV file included), -1 when the listing was refused; a wrong
// argument count, an argument too long for its 255 characters, a
// tornel.ini that cannot be opened or is refused, or a destination that is
// no directory end the run with -1, the first three before anything is
// created.
int tornel_main(int argc, char **argv);

#endif

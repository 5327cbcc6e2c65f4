// One orlune run: the console dialogue (response directory, output
// directory, selection pattern), the listing, and one modulus file per
// listed response file.
#ifndef ORLUNE_RUN_H
#define ORLUNE_RUN_H

// The whole run. Returns 1 after the last file; a file that cannot be
// opened, read or written, a refused listing or an answer too long for its
// buffer ends the run with status -1 after a message.
int orlune_main();

#endif

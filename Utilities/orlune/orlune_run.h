// One orlune run: the console dialogue (response directory, output
// directory, selection pattern), the listing, and one modulus file per
// listed response file.
#ifndef ORLUNE_RUN_H
#define ORLUNE_RUN_H

#include "orlune_records.h"

// The whole run. Returns 1 after the last file; a file that cannot be
// opened, read or written, a refused listing or an answer too long for its
// buffer ends the run with status -1 after a message.
int orlune_main();

// One response file, resp_dir/name, into its modulus file in out_dir, from
// the file's own values alone (*r is the run's record, emptied for it). A
// file refused ends the run with -1 after a message naming it and the line;
// nothing is written for it then.
void process_file(const char *resp_dir, const char *out_dir, const char *name, resp_header *r);

#endif

// What a KORMA run checks before it creates anything: the format word, the
// directories it reads and lists, the directories it must create files in,
// and the files every station reads.
#ifndef KORMA_SETUP_CHECKS_H
#define KORMA_SETUP_CHECKS_H

#include <string>

#include "korma_records.h"

// True when a file can be made in dir: the run makes one there (a fresh
// hidden name, made and removed with stops held), as its own files will be
// made, rather than asking access(), which calls writable a directory where
// nothing can be created (a read-only or root-squashed mount, /proc).
// False with the system's reason in *why.
bool can_create_files_in(const char *dir, std::string *why);

// Checks, before anything is created, what the run needs: a known format
// word, a data directory that exists and can be listed, a directory for the
// listing file (TMP, else the working directory) the run can create a file
// in; for SAC_ASCII a QLN_TMP it can create a file in, the response and
// Earth-model directories, the model files of the travel time ("zel") and
// of MODEL_NAME, and the bad-station file; for SAC_ASCII and DURAX at least
// one file matching the selection. Returns 1 when the run can go on; 0
// after " no files %s in %s " when nothing matches; -1 after a message
// naming what is wrong and why.
int check_run_inputs(const mm_config *cfg);

#endif

// tyvold's listing of its input directory.
#ifndef TF_LIST_DIR_H
#define TF_LIST_DIR_H

#include "libQLN.h"

// Prints "in list_dir_unix3: MAX_PATH:..." with the path width, dir,
// select and TMP ("(unset)" when unset or empty), then lists dir with the
// library's list_dir_unix3 and returns its result (-1: refused).
int tf_list_dir(int max, const char *dir, const char *select, char names[][QLN_PATH]);

#endif

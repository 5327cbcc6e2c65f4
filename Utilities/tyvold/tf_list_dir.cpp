/*
 * Wraps list_dir_unix3 with a diagnostic line of the path width, directory, filter and TMP, each
 * passed through printable_text.
 */
#include "tf_list_dir.h"

#include <cstdio>

int tf_list_dir(int max, const char *dir, const char *select, char names[][QLN_PATH])
{
    const char *tmp = env_value("TMP");
    printf("in list_dir_unix3: MAX_PATH:%d select: %s  %s getenv: %s \n", QLN_PATH,
           printable_text(dir).c_str(), printable_text(select).c_str(),
           tmp != nullptr ? printable_text(tmp).c_str() : "(unset)");
    return list_dir_unix3(max, dir, select, names);
}

/*
 * Checks text against the interpreter's rules before building a cat command with it, flushing
 * stdout so earlier output comes first.
 */
#include "shell_command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "korma_records.h"
#include "libQLN.h"

bool is_path_text(const char *text)
{
    return text[0] != '\0' && text[0] != '-' && interpreter_inert(text)
           && strpbrk(text, "*?") == nullptr;
}

int show_file(const char *path)
{
    if (!is_path_text(path))
        return -1;
    char command[KORMA_PATH + 8];
    snprintf(command, sizeof command, "%s %s", "cat", path);
    fflush(stdout);
    return system(command);
}

#include "shell_command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>

#include "dir_listing.h"

bool is_path_text(const char *text)
{
    return text[0] != '\0' && text[0] != '-' && interpreter_inert(text)
           && strpbrk(text, "*?") == nullptr;
}

int run_command(const char *command)
{
    fflush(stdout);
    const int status = system(command);
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int show_file(const char *path)
{
    if (!is_path_text(path))
        return -1;
    return run_command((std::string("cat ") + path).c_str());
}

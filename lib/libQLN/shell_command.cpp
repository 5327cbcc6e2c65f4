#include "shell_command.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "dir_listing.h"
#include "program_start.h"
#include "stop_cleanup.h"

bool is_path_text(const char *text)
{
    return text[0] != '\0' && text[0] != '-' && interpreter_inert(text)
           && strpbrk(text, "*?") == nullptr;
}

int run_command(const char *command)
{
    flush_standard_output();
    // As system() runs it, but a child that Ctrl-C or Ctrl-\ ended ends
    // the program too: the program ignores those two while it waits, so
    // that only the child sees them, then acts on what ended the child.
    struct sigaction ignore, old_int, old_quit;
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    sigset_t chld, old_mask;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    sigprocmask(SIG_BLOCK, &chld, &old_mask);
    const pid_t pid = fork();
    if (pid == 0) {
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        execl("/bin/sh", "sh", "-c", command, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = -1;
    if (pid > 0) {
        stop_cleanup_child(pid);
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                status = -1;
                break;
            }
        }
        stop_cleanup_child(0);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    if (status != -1 && WIFSIGNALED(status)
        && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT)) {
        flush_standard_output();
        stop_by_signal(WTERMSIG(status));
    }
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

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
    sigset_t chld, old_mask;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    sigprocmask(SIG_BLOCK, &chld, &old_mask);
    pid_t pid = -1;
    {
        // Stops are held until the command's group is registered: one that
        // comes meanwhile is passed on to it.
        const stops_held held;
        pid = fork();
        if (pid == 0) {
            // A group of its own, which every stop of the program reaches
            // whole; out of the terminal's foreground, it must neither stop
            // on the terminal nor wait for it.
            setpgid(0, 0);
            // The program's stop handlers are not the command's: a stop
            // before the exec ends the command alone.
            for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
                struct sigaction now;
                if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN)
                    signal(sig, SIG_DFL);
            }
            signal(SIGTTIN, SIG_IGN);
            signal(SIGTTOU, SIG_IGN);
            sigprocmask(SIG_SETMASK, &old_mask, nullptr);
            execl("/bin/sh", "sh", "-c", command, static_cast<char *>(nullptr));
            _exit(127);
        }
        if (pid > 0) {
            // Either side may come first; the second finds it done.
            setpgid(pid, pid);
            stop_cleanup_child(pid);
        }
    }
    int status = -1;
    if (pid > 0) {
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                status = -1;
                break;
            }
        }
        stop_cleanup_child(0);
    }
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    int stop = stop_cleanup_deferred();
    if (stop == 0 && status != -1 && WIFSIGNALED(status)
        && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT))
        stop = WTERMSIG(status);
    if (stop != 0) {
        flush_standard_output();
        stop_by_signal(stop);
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

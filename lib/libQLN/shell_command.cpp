#include "shell_command.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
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

namespace {

// Waits for every process of the command's group that is the program's to
// wait for (the program adopts the orphans of its commands); with block
// unset, only for those already ended.
void reap_group(pid_t group, bool block)
{
    for (;;) {
        const pid_t got = waitpid(-group, nullptr, block ? 0 : WNOHANG);
        if (got > 0 || (got < 0 && errno == EINTR))
            continue;
        return;
    }
}

} // namespace

int run_command(const char *command)
{
    flush_standard_output();
    // The orphans of a command (the processes its interpreter started, when
    // the interpreter ends first) come back to the program, so that a stop
    // can wait for them too. Set each time: a forked process does not
    // inherit it.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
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
    int stop = 0;
    if (pid > 0) {
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                status = -1;
                break;
            }
        }
        stop = stop_cleanup_deferred();
        // A command ended by Ctrl-C or Ctrl-\ ends the program as well:
        // what is left of it is stopped the same way.
        if (stop == 0 && status != -1 && WIFSIGNALED(status)
            && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT)) {
            stop = WTERMSIG(status);
            kill(-pid, stop);
        }
        // Stopped, the program ends only once every process of the command
        // has; otherwise it leaves none of them behind as a zombie.
        reap_group(pid, stop != 0);
        stop_cleanup_child(0);
        if (stop == 0)
            stop = stop_cleanup_deferred();
    }
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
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

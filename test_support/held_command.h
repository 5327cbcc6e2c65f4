// Tests only: a stand-in for a command that a program runs (GMT under
// tyvold, a shell command), which tells the test through a FIFO when it
// has started and when a stop reached it, holds on after the stop until
// the test lets it go, then ends by that very signal. Every FIFO is opened
// for reading and writing on both sides, so that no open ever blocks; the
// stand-in waits by reading a line, which the test writes to let it go.
#ifndef QLN_HELD_COMMAND_H
#define QLN_HELD_COMMAND_H

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class HeldCommand {
public:
    // The stand-in, for /bin/sh: it finds its FIFOs through HELD_SAID,
    // HELD_WAIT and HELD_HOLD (in_child). It waits in the shell's own wait,
    // which a stop interrupts at once (a child it waited on in the
    // foreground might not exist yet when the stop comes). Without a stop
    // it ends with 1 once let go.
    static constexpr const char *script =
        "exec 3<> \"$HELD_HOLD\" 4<> \"$HELD_WAIT\"\n"
        "h() { echo \"$1\" > \"$HELD_SAID\"; read go <&3; trap - \"$1\"; kill -\"$1\" $$; }\n"
        "trap 'h INT' INT; trap 'h QUIT' QUIT; trap 'h TERM' TERM; trap 'h HUP' HUP\n"
        "read go <&4 &\n"
        "echo started > \"$HELD_SAID\"\n"
        "wait $!\n"
        "exit 1\n";

    // FIFOs made in dir.
    explicit HeldCommand(const std::string &dir)
        : said_(dir + "/held_said"), wait_(dir + "/held_wait"), hold_(dir + "/held_hold")
    {
        for (const std::string *p : {&said_, &wait_, &hold_})
            mkfifo(p->c_str(), 0600);
        said_fd_ = open(said_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        wait_fd_ = open(wait_.c_str(), O_RDWR | O_CLOEXEC);
        hold_fd_ = open(hold_.c_str(), O_RDWR | O_CLOEXEC);
    }
    ~HeldCommand()
    {
        let_go();
        for (int fd : {said_fd_, wait_fd_, hold_fd_})
            if (fd >= 0)
                close(fd);
        for (const std::string *p : {&said_, &wait_, &hold_})
            unlink(p->c_str());
    }
    HeldCommand(const HeldCommand &) = delete;
    HeldCommand &operator=(const HeldCommand &) = delete;

    bool ready() const { return said_fd_ >= 0 && wait_fd_ >= 0 && hold_fd_ >= 0; }

    // In the child that becomes the program: sets the stand-in's variables
    // in its environment and closes the test's ends of the FIFOs there,
    // which would otherwise keep the stand-in waiting for good.
    void in_child()
    {
        setenv("HELD_SAID", said_.c_str(), 1);
        setenv("HELD_WAIT", wait_.c_str(), 1);
        setenv("HELD_HOLD", hold_.c_str(), 1);
        for (int *fd : {&said_fd_, &wait_fd_, &hold_fd_}) {
            close(*fd);
            *fd = -1;
        }
    }

    // The next line the stand-in says ("started", or the name of the stop
    // it received: "INT", "QUIT", "TERM", "HUP") within a minute; "" when
    // the program pid ended first (its wait status then in *status) or
    // nothing came.
    std::string next_line(pid_t pid, int *status)
    {
        for (int tenths = 0; tenths < 600; tenths++) {
            const size_t nl = buffered_.find('\n');
            if (nl != std::string::npos) {
                const std::string line = buffered_.substr(0, nl);
                buffered_.erase(0, nl + 1);
                return line;
            }
            struct pollfd p = {said_fd_, POLLIN, 0};
            char buf[256];
            ssize_t n = 0;
            if (poll(&p, 1, 100) > 0 && (n = read(said_fd_, buf, sizeof buf)) > 0) {
                buffered_.append(buf, static_cast<size_t>(n));
                tenths--;
                continue;
            }
            if (waitpid(pid, status, WNOHANG) == pid)
                return "";
        }
        return "";
    }

    // Lets the stand-in go on: one that holds on after a stop ends by it,
    // one that waits for a stop ends with 1.
    void let_go()
    {
        for (int fd : {hold_fd_, wait_fd_})
            if (fd >= 0 && write(fd, "\n", 1) != 1) {
                // The stand-in is gone, or never came.
            }
    }

    // What a stop sent to a program running the stand-in came to.
    struct Stop {
        bool started = false; // the stand-in had started
        std::string said;     // what it said next: the stop it received
        bool waited = false;  // the program still ran while the stand-in held on
    };

    // Once the stand-in has started, sends sig to the program pid (with
    // to_group, to its whole process group, as a terminal does), then,
    // while the stand-in holds on, calls while_held; lets it go and waits
    // for the program's end, its wait status in *status. A stand-in that
    // never starts ends the program (SIGKILL).
    Stop stop(pid_t pid, int sig, bool to_group, const std::function<void()> &while_held,
              int *status)
    {
        Stop seen;
        seen.started = next_line(pid, status) == "started";
        if (seen.started) {
            kill(to_group ? -pid : pid, sig);
            seen.said = next_line(pid, status);
            seen.waited = waitpid(pid, status, WNOHANG) == 0;
            while_held();
        } else {
            kill(-pid, SIGKILL);
        }
        let_go();
        if (waitpid(pid, status, WNOHANG) == 0)
            waitpid(pid, status, 0);
        return seen;
    }

private:
    std::string said_, wait_, hold_;
    int said_fd_ = -1, wait_fd_ = -1, hold_fd_ = -1;
    std::string buffered_;
};

#endif

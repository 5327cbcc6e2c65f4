// Tests only: a program stopped by a signal while it writes a result, at a
// point the test chooses (the result partly written), and a program run
// under a file-size limit with SIGXFSZ at its default action, as a user's
// shell starts it.
#ifndef QLN_STOPPED_RUN_H
#define QLN_STOPPED_RUN_H

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace stopped_run_detail {

// In the child: signals at their default action and unblocked (a test run
// in the background would otherwise pass SIGINT on ignored), standard
// input from input_path ("" = /dev/null), standard output and error into
// out_path and err_path, then program with args in cwd.
[[noreturn]] inline void exec_child(const std::string &program,
                                    const std::vector<std::string> &args, const std::string &cwd,
                                    const std::string &input_path, const std::string &out_path,
                                    const std::string &err_path)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE})
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int in = open(input_path.empty() ? "/dev/null" : input_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0)
        _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    for (int fd : {in, out, err})
        if (fd > STDERR_FILENO)
            close(fd);
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

inline std::string slurp(const std::string &path)
{
    std::string bytes;
    if (FILE *f = fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            bytes.append(buf, n);
        fclose(f);
    }
    remove(path.c_str());
    return bytes;
}

} // namespace stopped_run_detail

// True once the result dir/name is being written: a private file of its
// (".<name>.XXXXXX", see result_file.h) holds bytes, or dir/name itself no
// longer has the size earlier_size it had before the run (a program that
// writes over it in place).
inline bool result_being_written(const std::string &dir, const std::string &name,
                                 off_t earlier_size)
{
    struct stat st;
    if (stat((dir + "/" + name).c_str(), &st) != 0 || st.st_size != earlier_size)
        return true;
    const std::string prefix = "." + name + ".";
    bool found = false;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d)) {
            if (strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0
                && stat((dir + "/" + e->d_name).c_str(), &st) == 0 && st.st_size > 0) {
                found = true;
                break;
            }
        }
        closedir(d);
    }
    return found;
}

// How a stopped run went: whether the program was frozen at the point
// (caught) and the point was the one wanted (at_point, the caller's check
// while it was frozen), then how it ended and what it printed.
struct StoppedRun {
    bool caught = false;
    bool at_point = false;
    int wstatus = 0;
    std::string out, err;
};

// Runs program with args in cwd (standard input from input_path, "" for
// /dev/null; standard output and error kept in capture_dir) and looks at
// `writing` every 100 us. Once it holds (the program is writing a file),
// the program is frozen (SIGSTOP) and at_point called; then sig is sent
// and the program let go on (SIGCONT), and its end awaited. A program that
// ends first, or is not seen writing within 30 s (then killed), is not
// caught.
inline StoppedRun stop_while_writing(const std::string &program,
                                     const std::vector<std::string> &args, const std::string &cwd,
                                     const std::string &input_path, const std::string &capture_dir,
                                     const std::function<bool()> &writing, int sig,
                                     const std::function<bool()> &at_point)
{
    StoppedRun r;
    const std::string out_path = capture_dir + "/stopped_stdout.txt";
    const std::string err_path = capture_dir + "/stopped_stderr.txt";
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
        stopped_run_detail::exec_child(program, args, cwd, input_path, out_path, err_path);
    bool ended = pid < 0;
    for (int waited = 0; !ended && !r.caught && waited < 300000; waited++) {
        if (writing()) {
            kill(pid, SIGSTOP);
            int st = 0;
            // Stopped, or ended before the stop took.
            if (waitpid(pid, &st, WUNTRACED) == pid && WIFSTOPPED(st)) {
                r.caught = true;
            } else {
                r.wstatus = st;
                ended = true;
            }
            break;
        }
        ended = waitpid(pid, &r.wstatus, WNOHANG) == pid;
        usleep(100);
    }
    if (pid > 0 && !ended) {
        if (r.caught) {
            r.at_point = at_point();
            kill(pid, sig);
            kill(pid, SIGCONT);
        } else {
            kill(pid, SIGKILL);
        }
        waitpid(pid, &r.wstatus, 0);
    }
    r.out = stopped_run_detail::slurp(out_path);
    r.err = stopped_run_detail::slurp(err_path);
    return r;
}

// Exit status (-1 when not a normal exit; wstatus kept), standard output
// and error of program run with args in cwd under a file-size limit of
// limit bytes, SIGXFSZ at its default action as a user's shell has it;
// standard input from input_path ("" for /dev/null). Standard output and
// error come back through pipes, which no file-size limit touches.
struct LimitedRun {
    int status = -1;
    int wstatus = 0;
    std::string out, err;
};

inline LimitedRun run_with_file_size_limit(const std::string &program,
                                           const std::vector<std::string> &args,
                                           const std::string &cwd, const std::string &input_path,
                                           rlim_t limit)
{
    LimitedRun r;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return r;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return r;
    }
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const struct rlimit rl = {limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
            _exit(127);
        stopped_run_detail::exec_child(program, args, cwd, input_path,
                                       "/dev/fd/" + std::to_string(out[1]),
                                       "/dev/fd/" + std::to_string(err[1]));
    }
    close(out[1]);
    close(err[1]);
    struct pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string *text[2] = {&r.out, &r.err};
    for (int open_ends = pid > 0 ? 2 : 0; open_ends > 0;) {
        if (poll(p, 2, -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; i++) {
            if (p[i].fd < 0 || p[i].revents == 0)
                continue;
            char buf[4096];
            const ssize_t n = read(p[i].fd, buf, sizeof buf);
            if (n > 0) {
                text[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(p[i].fd);
                p[i].fd = -1;
                open_ends--;
            }
        }
    }
    for (const pollfd &q : p)
        if (q.fd >= 0)
            close(q.fd);
    if (pid > 0 && waitpid(pid, &r.wstatus, 0) == pid && WIFEXITED(r.wstatus))
        r.status = WEXITSTATUS(r.wstatus);
    return r;
}

#endif

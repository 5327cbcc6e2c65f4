#include "tf_export.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "libQLN.h"
#include "result_file.h"
#include "stop_cleanup.h"

bool tf_join_path(char *dst, size_t size, const char *dir, const char *name)
{
    if (join_path(dst, size, dir, name) != 0)
        return true;
    printf(" pb: the path %s/%s is longer than %d characters\n", printable_text(dir).c_str(),
           printable_text(name).c_str(), static_cast<int>(size) - 1);
    return false;
}

const char *tf_log_dir()
{
    const char *dir = env_value("QLN_LOG");
    return dir != nullptr ? dir : "/tmp";
}

namespace {

// The end of the run after "pb to open :<path> (<reason>)".
[[noreturn]] void open_failed(const char *path)
{
    const int error = errno;
    qln_fatal("pb to open :%s (%s)\n", printable_text(path).c_str(), open_failure(error));
}

// Why the trace text file's own name cannot take the run's file: null when
// it can (nothing there yet, or a regular file of the run's own user).
// Anything else there is never opened: a link could lead anywhere, and
// another user's file in a shared directory (/tmp) could be read back
// changed into the figure.
const char *name_not_usable(const char *path)
{
    struct stat st;
    if (lstat(path, &st) != 0)
        return nullptr;
    if (S_ISLNK(st.st_mode))
        return "a symbolic link";
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    if (st.st_uid != geteuid())
        return "another user's file";
    return nullptr;
}

void write_signal_lines(FILE *f, const tf_param *p, const date70 &d, float mini, float maxi)
{
    fprintf(f, "#beg:%02d/%02d/%d  %02d:%02d:%02d.%03d\n", d.mday, d.month, d.year, d.hour,
            d.minute, d.second, d.msec);
    fprintf(f, "#mini:%f maxi: %f %s %s\n", mini, maxi, p->station, p->channel);
    for (int i = p->ideb; i < p->ifin; i++)
        fprintf(f, "%f %f\n", (i - p->ideb) * p->dt, p->signal[i]);
}

// The trace text written to a fresh file of the run's own beside the name
// it cannot use, which is left as it stands; its path into signal_file.
// Returns 1; 0 after a message when that path does not fit; ends the run
// when the file cannot be made or written.
int write_signal_aside(const tf_param *p, const date70 &d, float mini, float maxi,
                       const char *dir, const std::string &file_name, const char *why,
                       char *signal_file)
{
    std::string own;
    if (strlen(signal_file) + 8 > QLN_PATH) {
        printf(" pb: %s is %s, and the path of a file beside it is longer than %d characters\n",
               printable_text(signal_file).c_str(), why, QLN_PATH - 1);
        return 0;
    }
    int handle = -1;
    FILE *f = create_temp_file(dir, file_name.c_str(), &own, &handle);
    if (f == nullptr)
        open_failed(signal_file);
    write_signal_lines(f, p, d, mini, maxi);
    // A failure names the trace text file the run was to write.
    if (!close_output(f, signal_file)) {
        unlink(own.c_str());
        stop_cleanup_release(handle);
        qln_fatal(" the trace text file %s is incomplete\n", printable_text(own.c_str()).c_str());
    }
    // The run's trace text from now on: it stays when the run ends.
    stop_cleanup_release(handle);
    printf(" %s is %s, left as it stands: the trace text is in %s\n",
           printable_text(signal_file).c_str(), why, printable_text(own.c_str()).c_str());
    copy_text(signal_file, QLN_PATH, own.c_str());
    return 1;
}

} // namespace

int TF_write_signal(const tf_param *p, double t0, const char *name, char *signal_file)
{
    printf("in TF_write_log_signal\n\n");
    const date70 d = sec70_2date(t0 + p->ideb * p->dt);
    const char *dir = tf_log_dir();
    my_mkdir(dir);
    const std::string file_name = std::string(name) + "_signal.txt";
    if (!tf_join_path(signal_file, QLN_PATH, dir, file_name.c_str()))
        return 0;
    printf("file to write:%s\n\n", printable_text(signal_file).c_str());
    const float mini = h_mini(p->ideb, p->ifin, p->signal);
    const float maxi = h_maxi(p->ideb, p->ifin, p->signal);

    const char *why = name_not_usable(signal_file);
    if (why != nullptr)
        return write_signal_aside(p, d, mini, maxi, dir, file_name, why, signal_file);
    result_file out;
    FILE *f = out.open(signal_file);
    const int open_error = errno;
    // Something put there since the look above.
    if (f == nullptr && (open_error == ELOOP || open_error == EINVAL))
        return write_signal_aside(p, d, mini, maxi, dir, file_name,
                                  open_error == ELOOP ? "a symbolic link" : "not a regular file",
                                  signal_file);
    if (f == nullptr)
        open_failed(signal_file);
    write_signal_lines(f, p, d, mini, maxi);
    if (!out.commit())
        qln_fatal(" the trace text file %s is incomplete\n", printable_text(signal_file).c_str());
    return 1;
}

int TF_Export2ASCII(double t0, const tf_param *p, const char *name, tf_plot *plot)
{
    if (TF_write_signal(p, t0, name, plot->signal_file) == 0)
        return 0;
    printf("Log_dir:%s\n", printable_text(plot->log_dir).c_str());
    const std::string file_name = std::string(name) + ".TF";
    if (!tf_join_path(plot->tf_file, sizeof plot->tf_file, plot->log_dir, file_name.c_str()))
        return 0;
    result_file grid;
    FILE *f = grid.open(plot->tf_file);
    if (f == nullptr) {
        const int error = errno;
        printf("pb to open :%s (%s)\n", printable_text(plot->tf_file).c_str(), open_failure(error));
        return 0;
    }
    fprintf(f, "#time_s freq Spectra DB\n");
    fprintf(f, "#time_step:%lf Df:%1.3E Fmin:%lf Fmax:%lf\n", p->step * p->dt, p->Df, p->fmin,
            p->fmax);
    for (int w = 0; w < p->nwin; w++) {
        const double t = static_cast<double>(w) * p->step * p->dt;
        for (int k = 0; k < p->nfreq; k++) {
            const double f_k = k * p->Df;
            if (f_k >= p->fmin && f_k <= p->fmax)
                fprintf(f, "%f %d %f\n", t, k, p->TF[w][k]);
        }
    }
    if (!grid.commit())
        return 0;
    printf("file %s is written\n", printable_text(plot->tf_file).c_str());
    return 1;
}

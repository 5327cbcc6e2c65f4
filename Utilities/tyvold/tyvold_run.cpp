/*
 * Runs tyvold from its command line. tyvold_main checks the argument count, stores the text
 * arguments in a zeroed tf_paths and the numbers in a tf_request, checks DIR_IN and DIR_OUT, and
 * lists up to TF_MAX_FILES names matching SELECT. Each listed name is joined to DIR_IN, read as
 * SAC text or binary according to FORMAT, and passed to main_app with one tf_param shared by all
 * traces. main_app fills in the trace's range and names, resolves the defaults and rejects
 * unusable traces. It then locks the working directory, DIR_OUT and the log directory while the
 * text files and the figure are made. Fatal problems end the run through qln_fatal, while a
 * trace's own problems print a "skipped" line and count no figure.
 */
#include "tyvold_run.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tf_analysis.h"
#include "dir_locks.h"
#include "tf_export.h"
#include "tf_gmt_dir.h"
#include "tf_list_dir.h"
#include "tf_plot.h"

namespace {

// Ends the run when copy_text refuses the text, reporting the field's room less its terminator:
// for the 780-wide DIR_OUT field the limit printed is 779.
void store_text(char *dst, size_t size, const char *what, const char *text)
{
    if (!copy_text(dst, size, text))
        qln_fatal(" pb: %s is longer than %d characters: %s\n", what, static_cast<int>(size) - 1,
                  printable_text(text).c_str());
}

// Accepts the argument only if whole_double reads all of it as a double; otherwise the run ends
// with the argument named.
double store_number(const char *what, const char *text)
{
    double v = 0;
    if (!whole_double(text, &v))
        qln_fatal(" pb: %s is not a number: %s\n", what, printable_text(text).c_str());
    return v;
}

// Null, or why the samples of the trace cannot be analysed.
const char *unusable_samples(const tf_param *p)
{
    // Only [ideb, ifin) is scanned, so main_app must set these and p->signal first. A single NaN
    // or infinity rejects the trace before QLN_TF_select_window is reached.
    for (int i = p->ideb; i < p->ifin; i++)
        if (!std::isfinite(p->signal[i]))
            return "a sample is not a finite number";
    return nullptr;
}

void print_title(int first, double t0, const tf_param *p, const sac *h)
{
    // The title's time is t0 moved forward by first samples; tyvold_main passes 0, so the title
    // shows t0 itself.
    const date70 d = sec70_2date(t0 + first * p->dt);
    char line[QLN_PATH];
    snprintf(line, sizeof line,
             "file starts: %2.2d:%2.2d:%2.2d on %02d/%02d/%04d (j: %03d) station %4s dt:%4.2f "
             "Time-Freq.",
             d.hour, d.minute, d.second, d.mday, d.month, d.year, d.yday, h->staname, h->dt);
    // The names come from the trace's header: echoed as text.
    printf("%s\n", printable_text(line).c_str());
    snprintf(line, sizeof line, "station:%s  chan:%s", h->staname, h->ax);
    printf("%s\n", printable_text(line).c_str());
}

// DIR_OUT, made when missing (one level), or the end of the run (status
// -1) after " pb: output directory <dir> ...": a DIR_OUT that cannot take
// the figures ends the run before any trace, never as one where every
// figure fails.
void require_output_directory(const char *dir)
{
    struct stat st;
    const char *problem = nullptr;
    int error = 0;
    // stat follows links, so a link to a directory counts as a directory. Only when stat fails
    // does lstat separate a dangling link from a missing name, which mkdir then creates.
    if (stat(dir, &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            problem = "is not a directory";
        else if (access(dir, W_OK | X_OK) != 0) {
            problem = "cannot be written";
            // errno is saved at once, before the later calls can overwrite it.
            error = errno;
        }
    } else if (lstat(dir, &st) == 0 && S_ISLNK(st.st_mode)) {
        problem = "is a link to nothing";
    } else if (mkdir(dir, 0777) != 0) {
        problem = "cannot be created";
        error = errno;
    }
    if (problem == nullptr)
        return;
    if (error != 0)
        qln_fatal(" pb: output directory %s %s (%s)\n", printable_text(dir).c_str(), problem,
                  strerror(error));
    qln_fatal(" pb: output directory %s %s\n", printable_text(dir).c_str(), problem);
}

// Lets unique_ptr give the calloc'ed tables back with free.
struct free_deleter {
    void operator()(void *q) const { free(q); }
};

} // namespace

tf_param tf_param_initial()
{
    // Zeroing leaves station and channel as empty strings; the pointers are still set to nullptr
    // explicitly, because the language does not require all-zero bits to be a null pointer.
    tf_param p;
    memset(&p, 0, sizeof p);
    p.TF = nullptr;
    p.signal = nullptr;
    p.window_type = 2;
    p.smoothing = 1;
    return p;
}

int main_app(int first, double t0, tf_param *p, const sac *h, const char *name,
             const char *dir_out, const tf_request &req)
{
    tf_plot plot;
    memset(&plot, 0, sizeof plot);
    // tf_paths allows TF_DIR_WIDTH characters, which may not fit QLN_PATH, so an overlong DIR_OUT
    // skips only this trace.
    if (!copy_text(plot.log_dir, sizeof plot.log_dir, dir_out)) {
        printf(" pb: DIR_OUT is longer than %d characters; no figure for %s\n", QLN_PATH - 1,
               printable_text(name).c_str());
        return 0;
    }
    my_mkdir(plot.log_dir);
    p->ideb = 0;
    p->ifin = h->npt;
    p->dt = h->dt;
    copy_text(p->channel, sizeof p->channel, h->ax);
    copy_text(p->station, sizeof p->station, h->staname);
    // The request is applied again for every trace because the fmax cap depends on the trace's dt:
    // with dt 1 s, an FMAX of 0.5 Hz becomes 0.25 Hz.
    tf_resolve_defaults(p, req.window_len, req.fmin, req.fmax);
    print_title(first, t0, p, h);

    const char *why = unusable_samples(p);
    if (why == nullptr)
        why = QLN_TF_select_window(p, p->signal);
    if (why != nullptr) {
        printf(" %s skipped: %s\n", printable_text(name).c_str(), why);
        return 0;
    }
    // The trace's files lie under fixed names in these directories: the
    // run holds them from the first file written to the last one placed.
    const char *log_dir = tf_log_dir();
    my_mkdir(log_dir);
    const char *shared[] = {".", plot.log_dir, log_dir};
    dir_locks locks;
    locks.take(shared, 3);
    // Holding the working directory, the first trace of the run removes
    // what runs killed there left.
    static bool swept = false;
    // The static flag limits the sweep to the first trace that reaches the locks; traces skipped
    // earlier leave it unset.
    if (!swept) {
        swept = true;
        tf_gmt_dir::remove_leftovers(locks);
    }
    // A failed export draws nothing. Otherwise the figure's 1 or 0 becomes this trace's count.
    if (TF_Export2ASCII(t0, p, name, &plot) == 0)
        return 0;
    return gmt_plot_time_freq(name, &plot);
}

int tyvold_main(int argc, char **argv)
{
    // calloc zeroes both tables, so every path field and name row starts empty; either allocation
    // failing ends the run.
    std::unique_ptr<tf_paths, free_deleter> paths(
        static_cast<tf_paths *>(calloc(1, sizeof(tf_paths))));
    std::unique_ptr<char[][QLN_PATH], free_deleter> names(
        static_cast<char(*)[QLN_PATH]>(calloc(TF_MAX_FILES, QLN_PATH)));
    if (paths == nullptr || names == nullptr)
        qln_fatal(" pb to alloc the name table\n");
    tf_param p = tf_param_initial();
    sac hdr;
    memset(&hdr, 0, sizeof hdr);

    for (int i = 0; i < argc; i++)
        printf("arg %d  %s\n", i, printable_text(argv[i]).c_str());
    // Every argument has already been echoed here, even when the count is wrong and only the usage
    // is printed.
    if (argc != 8) {
        printf(" usage: tyvold FORMAT DIR_IN DIR_OUT SELECT FMIN FMAX WINDOW_LEN_Sec\n");
        printf(" example: tyvold SAC_ASCII /tmp/Sac_ascii /tmp *.BHZ 0.0 0.1 80\n");
        return 0;
    }
    store_text(paths->format, sizeof paths->format, "FORMAT", argv[1]);
    store_text(paths->dir_in, sizeof paths->dir_in, "DIR_IN", argv[2]);
    store_text(paths->dir_out, sizeof paths->dir_out, "DIR_OUT", argv[3]);
    store_text(paths->select, sizeof paths->select, "SELECT", argv[4]);
    tf_request req;
    req.fmin = store_number("FMIN", argv[5]);
    req.fmax = store_number("FMAX", argv[6]);
    req.window_len = store_number("WINDOW_LEN_Sec", argv[7]);
    printf(" fimin: %f fmax:%f dLen: %f\n", req.fmin, req.fmax, req.window_len);

    // Any other FORMAT lists nothing: count stays 0, the loop does not run, and the run reports 0
    // files plotted.
    const bool ascii = strcmp(paths->format, "SAC_ASCII") == 0;
    const bool binary = strcmp(paths->format, "SAC_BIN") == 0;
    int count = 0;
    if (ascii || binary) {
        if (!listing_allowed(paths->dir_in, paths->select))
            qln_fatal(" listing of %s refused\n", printable_text(paths->dir_in).c_str());
        require_input_directory("DIR_IN", paths->dir_in);
        // A bad DIR_OUT ends the run before the listing and before any trace.
        require_output_directory(paths->dir_out);
        count = tf_list_dir(TF_MAX_FILES, paths->dir_in, paths->select, names.get());
        if (count < 0)
            qln_fatal(" listing of %s refused\n", printable_text(paths->dir_in).c_str());
        // Names beyond the TF_MAX_FILES rows are counted and reported, never drawn.
        const int left = list_dir_left_out(count, TF_MAX_FILES, paths->dir_in, paths->select);
        printf("%s",
               left_out_message(left, paths->select, paths->dir_in, TF_MAX_FILES, "drawn").c_str());
        // The whole field is copied, terminator included; trace paths are joined from this copy.
        memcpy(paths->dir_in_copy, paths->dir_in, sizeof paths->dir_in);
    }

    int figures = 0;
    for (int i = 0; i < count; i++) {
        const char *name = names[i];
        char path[QLN_PATH];
        // A name whose joined path does not fit is passed over without a figure.
        if (!tf_join_path(path, sizeof path, paths->dir_in_copy, name))
            continue;
        double t0 = 0;
        std::string why;
        p.signal = ascii ? read_sac_ascii_trace(path, &t0, &hdr, &why)
                         : read_sac_bin_trace(path, &t0, &hdr, &why);
        if (p.signal == nullptr) {
            printf(" %s skipped: %s\n", printable_text(name).c_str(), why.c_str());
            continue;
        }
        printf("npt: %ld station:%s dt:%f\n", static_cast<long>(hdr.npt),
               printable_text(hdr.staname).c_str(), hdr.dt);
        // p still holds the previous trace's TF; main_app's 1 or 0 adds to the count.
        figures += main_app(0, t0, &p, &hdr, name, paths->dir_out, req);
        free_fvect(p.signal);
        p.signal = nullptr;
    }
    // The matrix shared by all traces is released once, after the last one.
    free_fmat(p.TF);
    printf("%d files plotted in postscript; end of program\n", figures);
    return 0;
}

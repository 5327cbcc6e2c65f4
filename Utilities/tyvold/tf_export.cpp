#include "tf_export.h"

#include <cstdio>
#include <string>

bool tf_join_path(char *dst, size_t size, const char *dir, const char *name)
{
    if (join_path(dst, size, dir, name) != 0)
        return true;
    printf(" pb: the path %s/%s is longer than %d characters\n", dir, name,
           static_cast<int>(size) - 1);
    return false;
}

const char *tf_log_dir()
{
    const char *dir = env_value("QLN_LOG");
    return dir != nullptr ? dir : "/tmp";
}

int TF_write_signal(const tf_param *p, double t0, const char *name, char *signal_file)
{
    printf("in TF_write_log_signal\n\n");
    const date70 d = sec70_2date(t0 + p->ideb * p->dt);
    const char *dir = tf_log_dir();
    my_mkdir(dir);
    const std::string file_name = std::string(name) + "_signal.txt";
    if (!tf_join_path(signal_file, QLN_PATH, dir, file_name.c_str()))
        return 0;
    printf("file to write:%s\n\n", signal_file);
    const float mini = h_mini(p->ideb, p->ifin, p->signal);
    const float maxi = h_maxi(p->ideb, p->ifin, p->signal);

    FILE *f = open_output(signal_file, "w");
    if (f == nullptr)
        qln_fatal("pb to open :%s \n", signal_file);
    fprintf(f, "#beg:%02d/%02d/%d  %02d:%02d:%02d.%03d\n", d.mday, d.month, d.year, d.hour,
            d.minute, d.second, d.msec);
    fprintf(f, "#mini:%f maxi: %f %s %s\n", mini, maxi, p->station, p->channel);
    for (int i = p->ideb; i < p->ifin; i++)
        fprintf(f, "%f %f\n", (i - p->ideb) * p->dt, p->signal[i]);
    if (!close_output(f, signal_file))
        qln_fatal(" the trace text file %s is incomplete\n", signal_file);
    return 1;
}

int TF_Export2ASCII(double t0, const tf_param *p, const char *name, tf_plot *plot)
{
    if (TF_write_signal(p, t0, name, plot->signal_file) == 0)
        return 0;
    printf("Log_dir:%s\n", plot->log_dir);
    const std::string file_name = std::string(name) + ".TF";
    if (!tf_join_path(plot->tf_file, sizeof plot->tf_file, plot->log_dir, file_name.c_str()))
        return 0;
    FILE *f = open_output(plot->tf_file, "w");
    if (f == nullptr) {
        printf("pb to open :%s \n", plot->tf_file);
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
    if (!close_output(f, plot->tf_file))
        return 0;
    printf("file %s is written\n", plot->tf_file);
    return 1;
}

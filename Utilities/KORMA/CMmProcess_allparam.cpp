// ALLPARAM.LOG: one block per station with a positive Rayleigh magnitude,
// its Rayleigh and Love spectra line by line.
#include "CMmProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cerrno>

#include "CUtil.h"
#include "korma_format.h"
#include "libQLN.h"
#include "shown_name.h"

namespace {

// Value i of a spectrum array, 0.0 outside the array's own length.
double at(const mm_spectrum *s, const double *array, int i)
{
    // Guards the Love columns: with a Rayleigh spectrum of 5 periods and a Love one of 3, rows 3
    // and 4 get 0.0 for the Love signal and ratio.
    return (array != nullptr && i < s->n) ? array[i] : 0.0;
}

} // namespace

// Appends one block to ALLPARAM.LOG in the result directory; append mode keeps the blocks of
// earlier calls, and a path that cannot be built or opened ends the run through qln_fatal.
void CMmProcess::write_allparam(mm_config *cfg, const mm_spectrum *spec_r,
                                const mm_spectrum *spec_l, const station_record *sta)
{
    char path[QLN_PATH];
    FILE *f = nullptr;
    if (join_path(path, sizeof path, cfg->result_dir, "ALLPARAM.LOG"))
        f = open_output(path, "a");
    if (f == nullptr)
        qln_fatal(" pb to open :%s: %s\n", shown_name(path).c_str(), open_failure(errno));
    format_file(f, "1\n");
    format_file(f, "%02d %02d %d %02d %02d %02d\n", sta->day, sta->month, sta->year, sta->hour,
            sta->minute, sta->second);
    format_file(f, "0  0 0.0E+000  0.00  0.00  0.0\n");
    format_file(f, "0.0   0  0.00  0.0  0.00   0  0.00   0  0.00\n");
    format_file(f, "9:15: 0. 0     0  2860     0     0 15859 10000\n");
    format_file(f, "%s %lf  %lf %lf  %lf %c %d\n", sta->station, sta->stla, sta->stlo, sta->stel, 0.0,
            sta->unit[0][0], 0);
    format_file(f, "1.0E+00 000 1.0E+00 000 000\n");
    // Rows follow the Rayleigh spectrum's length and period list; Love values are read at the same
    // index, paired with the Rayleigh period.
    for (int i = 0; i < spec_r->n; i++) {
        format_file(f, "%5.1f\t%E\t%1.1e\t%E\t%1.1e\n", spec_r->period[i], spec_r->signal[i],
                spec_r->snr[i], at(spec_l, spec_l->signal, i), at(spec_l, spec_l->snr, i));
    }
    format_file(f, "\n");
    CUtil().close_result(f, path);
}

// The station loop: lists the data directory, runs every file through the
// per-station driver (loading, bad-station list, Rayleigh and Love
// magnitudes) and ends with the network statistics.
#include "CMmProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <cerrno>

#include "CDirList.h"
#include "CFourier.h"
#include "CMmCalc.h"
#include "CMmStat.h"
#include "CSacFile.h"
#include "CUtil.h"
#include "text_fields.h"
#include "mm_accumulator.h"
#include "libQLN.h"
#include "mat_scratch.h"

namespace {

void free_spectrum(mm_spectrum *s)
{
    free_vect(s->period);
    free_vect(s->signal);
    free_vect(s->noise);
    free_vect(s->snr);
}

// Why a station measured in Rayleigh waves gets no Love magnitude;
// `horizontals` says what became of its horizontal channels.
std::string love_left_out_reason(const station_record *sta, const mm_config *cfg,
                                 const std::string &horizontals)
{
    if (sta->nvo < 3)
        return "the two horizontal components are not both loaded (" + horizontals + ")";
    if (cfg->depth_km >= 70.0)
        return "no Love magnitude for a source 70 km deep or deeper";
    return "the Love window or magnitude failed (see the lines above)";
}

// The Rayleigh magnitude of a loaded station, then (Rayleigh positive) its
// Love magnitude and ALLPARAM.LOG block, into the spectra and accumulators.
// A station left out of a wave is named with its reason. Returns 1 when
// the Rayleigh magnitude was positive, else 0.
int station_magnitudes(CMmProcess *p, station_record *sta, mm_config *cfg, mm_accumulator *acc_r,
                       mm_accumulator *acc_l, double **channels, mm_spectrum *rayl,
                       mm_spectrum *love, const std::string &horizontals)
{
    CUtil util;
    const double mm_r = p->mm_rayleigh(rayl, sta, cfg, acc_r, channels);
    acc_r->Mm_sta[acc_r->count] = mm_r;
    if (!(mm_r > 0.0)) {
        // A failed selection has said why; a magnitude of 0 exactly is
        // the computation's own failure, which has said why too.
        if (rayl->snr != nullptr && mm_r != 0.0)
            util.log_and_print(cfg->run_log,
                               " %s left out: Rayleigh magnitude %.2f is not positive\n",
                               sta->station, mm_r);
        return 0;
    }
    acc_r->count++;
    const double mm_l = p->mm_love(rayl->n, love, sta, cfg, acc_l, channels);
    acc_l->Mm_sta[acc_l->count] = mm_l;
    if (mm_l != 0.0)
        acc_l->count++;
    else
        util.log_and_print(cfg->run_log, " %s left out of Love: %s\n", sta->station,
                           love_left_out_reason(sta, cfg, horizontals).c_str());

    if (rayl->n >= 1) {
        p->write_allparam(cfg, rayl, love, sta);
        util.log_line(cfg->run_log, "%s spectra are written and Mm computed \n", sta->station);
    } else {
        util.log_line(cfg->run_log, "Mm not computed for %s \n", sta->station);
        printf("Mm not computed for %s \n", sta->station);
    }
    return 1;
}

} // namespace

void CMmProcess::process_stations(mm_config *cfg)
{
    CUtil util;
    // The travel-time log starts empty: the run's staging makes it fresh.

    CDirList list;
    int count = 0;
    if (strcmp(cfg->format, "SAC_ASCII") == 0) {
        count = list.list_dir_unix3(cfg->sac_ascii_dir, cfg->sSelect);
        copy_text(cfg->data_dir, sizeof cfg->data_dir, cfg->sac_ascii_dir);
    } else if (strcmp(cfg->format, "DURAX") == 0) {
        count = list.list_dir_unix3(cfg->durax_dir, cfg->sSelect);
        copy_text(cfg->data_dir, sizeof cfg->data_dir, cfg->durax_dir);
    }
    if (count < 0)
        qln_fatal(" listing of %s refused\n", printable_text(cfg->data_dir).c_str());
    if (count == 0) {
        printf(" no files %s in %s \n", printable_text(cfg->sSelect).c_str(),
               printable_text(cfg->data_dir).c_str());
        exit(0);
    }
    // The horizontal search of every station matches these names: the
    // directory is read once, not once a station.
    int unread = 0;
    const std::vector<std::string> entries =
        dir_entries(cfg->data_dir, nullptr, LISTING_NAMES, nullptr, &unread);
    // A directory that cannot be read again (no descriptor left) would give
    // no station its horizontals.
    if (unread != 0)
        qln_fatal(" pb: data directory %s cannot be read again\n",
                  printable_text(cfg->data_dir).c_str());
    data_entries = &entries;

    // The list holds 500 names: say how many matching files it leaves out.
    const int left = list_dir_left_out(count, KORMA_MAX_FILES, cfg->data_dir, cfg->sSelect);
    if (left > 0)
        util.log_and_print(cfg->run_log, "%s",
                           left_out_message(left, cfg->sSelect, cfg->data_dir, KORMA_MAX_FILES,
                                            "processed")
                               .c_str());

    mm_accumulator *acc_r = alloc_mm_accumulator(count);
    mm_accumulator *acc_l = alloc_mm_accumulator(count);
    if (acc_r == nullptr || acc_l == nullptr)
        qln_fatal(" pb to alloc the accumulators (%d stations)\n", count);
    for (int i = 0; i < count; i++) {
        char path[QLN_PATH];
        if (!join_path(path, sizeof path, cfg->data_dir, list.names[i]))
            qln_fatal("pb to open %s/%s: %s\n", printable_text(cfg->data_dir).c_str(),
                      printable_text(list.names[i]).c_str(), strerror(ENAMETOOLONG));
        process_station_file(path, cfg, acc_r, acc_l);
    }
    // The statistics drop their outliers from the counts: take them first.
    const int measured_r = acc_r->count, measured_l = acc_l->count;
    CMmStat stat;
    stat.cal_mm_stat('R', cfg->mm_r_result, acc_r, cfg);
    stat.cal_mm_stat('L', cfg->mm_l_result, acc_l, cfg);
    printf(" Rayleigh: stations measured %d, left out %d\n", measured_r, count - measured_r);
    printf(" Love: stations measured %d, left out %d\n", measured_l, count - measured_l);
    free_mm_accumulator(acc_r);
    free_mm_accumulator(acc_l);
    data_entries = nullptr;
}

int CMmProcess::process_station_file(const char *path, mm_config *cfg, mm_accumulator *acc_r,
                                     mm_accumulator *acc_l)
{
    CUtil util;
    station_record sta{};
    printf("file: %s\n", printable_text(path).c_str());
    util.log_line(cfg->run_log, "\nfile: %s\n", path);
    if (strcmp(cfg->format, "SAC_ASCII") != 0) {
        // Only SAC alphanumeric files are read: a DURAX file reaches no
        // selection.
        util.log_and_print(cfg->run_log, "%s files are not read: %s left out\n", cfg->format,
                           path);
        return 0;
    }
    CSacFile sac;
    sac.data_entries = data_entries;
    const scratch_mat big_mat(sac.load_station_channels(1, path, &sta, cfg));
    if (!big_mat) {
        // The header may name no station: the file names it.
        util.log_and_print(cfg->run_log, " %s left out: %s\n", path + get_name(path),
                           sac.rejection.c_str());
        return 0;
    }
    if (util.station_in_list(sta.station, cfg->station_bad)) {
        util.log_and_print(cfg->run_log, "%s bad station removed\n", sta.station);
        return 0;
    }
    if (acc_r->count >= KORMA_MAX_STATIONS) {
        printf(" %s left out: the tables hold at most %d stations\n", sta.station,
               KORMA_MAX_STATIONS);
        util.log_line(cfg->run_log, " %s left out: the tables hold at most %d stations\n",
                      sta.station, KORMA_MAX_STATIONS);
        return 0;
    }
    mm_spectrum rayl{}, love{};
    const int accepted = station_magnitudes(this, &sta, cfg, acc_r, acc_l, big_mat.get(), &rayl,
                                            &love, sac.horizontals);
    free_spectrum(&rayl);
    free_spectrum(&love);
    return accepted;
}

double CMmProcess::mm_rayleigh(mm_spectrum *spectrum, station_record *sta, mm_config *cfg,
                               mm_accumulator *acc, double **channels)
{
    CUtil util;
    util.log_line(cfg->debug_log, "%s *** RAYLEIGH selection **** call select_rayl \n",
                  sta->station);
    if (!select_rayl(0, cfg, sta, channels, spectrum))
        return 0.0;
    util.log_line(cfg->debug_log, "%s ******* NOISE selection ******* for Rayleigh\n",
                  sta->station);
    if (!select_rayl(1, cfg, sta, channels, spectrum))
        return 0.0;
    CFourier fo;
    free_vect(spectrum->snr);
    spectrum->snr = alloc_vect(spectrum->n > 0 ? spectrum->n : 1);
    if (spectrum->snr == nullptr)
        qln_fatal(" pb to alloc snr (%d values)\n", spectrum->n);
    fo.signal_noise_ratio(spectrum->n, spectrum->signal, spectrum->noise, spectrum->snr);
    printf("\n%s calling Mm computation for Rayleigh\n", sta->station);
    util.log_line(cfg->run_log, "%s calling Mm computation for Rayleigh\n", sta->station);
    CMmCalc calc;
    return calc.calcul_mm_R(sta->station, spectrum, sta->stla, sta->stlo, cfg->model_name, cfg, acc);
}

double CMmProcess::mm_love(int n_rayleigh, mm_spectrum *spectrum, station_record *sta,
                           mm_config *cfg, mm_accumulator *acc, double **channels)
{
    CUtil util;
    const int signal_ok = select_love(0, cfg, sta, channels, spectrum);
    if (!signal_ok)
        util.log_line(cfg->run_log, "pb with with Love selection\n");
    const int noise_ok = select_love(1, cfg, sta, channels, spectrum);
    if (!noise_ok) {
        util.log_line(cfg->run_log, "pb with Love selection \n");
        if (spectrum->n == 0) {
            spectrum->n = n_rayleigh;
            free_vect(spectrum->signal);
            spectrum->signal = alloc_vect(n_rayleigh > 0 ? n_rayleigh : 1);
            if (spectrum->signal == nullptr)
                qln_fatal(" pb to alloc Love signal (%d values)\n", n_rayleigh);
        }
    }
    free_vect(spectrum->snr);
    spectrum->snr = alloc_vect(spectrum->n > 0 ? spectrum->n : 1);
    if (spectrum->snr == nullptr)
        qln_fatal(" pb to alloc snr (%d values)\n", spectrum->n);
    if (!signal_ok || !noise_ok)
        return 0.0;
    util.log_line(cfg->run_log, "%s calling Mm computation for Love\n", sta->station);
    CFourier fo;
    fo.signal_noise_ratio(spectrum->n, spectrum->signal, spectrum->noise, spectrum->snr);
    CMmCalc calc;
    return calc.calcul_mm_L(sta->station, spectrum, sta->stla, sta->stlo, cfg->model_name, cfg, acc);
}

// The station loop: lists the data directory and hands each file to the
// per-station driver.
#include "CMmProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CDirList.h"
#include "CSacFile.h"
#include "CUtil.h"
#include "korma_text.h"
#include "libQLN.h"

void CMmProcess::process_stations(mm_config *cfg)
{
    char tps_log[KORMA_PATH];
    if (join_path(tps_log, sizeof tps_log, cfg->log_dir, "tps_surface.log"))
        remove(tps_log);

    std::unique_ptr<CDirList> list(new CDirList());
    int count = 0;
    if (strcmp(cfg->format, "SAC_ASCII") == 0) {
        count = list->list_dir_unix3(cfg->sac_ascii_dir, cfg->sSelect);
        copy_text(cfg->data_dir, sizeof cfg->data_dir, cfg->sac_ascii_dir);
    } else if (strcmp(cfg->format, "DURAX") == 0) {
        count = list->list_dir_unix3(cfg->durax_dir, cfg->sSelect);
        copy_text(cfg->data_dir, sizeof cfg->data_dir, cfg->durax_dir);
    }
    if (count == 0) {
        printf(" no files %s in %s \n", cfg->sSelect, cfg->data_dir);
        exit(0);
    }
    for (int i = 0; i < count; i++) {
        char path[KORMA_PATH];
        if (!join_path(path, sizeof path, cfg->data_dir, list->names[i])) {
            printf("pb to open %s/%s ", cfg->data_dir, list->names[i]);
            exit(-1);
        }
        process_station_file(path, cfg);
    }
}

int CMmProcess::process_station_file(const char *path, mm_config *cfg)
{
    CUtil util;
    std::unique_ptr<station_record> sta(new station_record());
    printf("file: %s\n", path);
    util.log_line(cfg->run_log, "\nfile: %s\n", path);
    if (strcmp(cfg->format, "SAC_ASCII") != 0)
        return 0;
    CSacFile sac;
    mat big_mat = sac.load_station_channels(1, path, sta.get(), cfg);
    if (big_mat == nullptr)
        return 0;
    if (util.station_in_list(sta->station, cfg->station_bad)) {
        util.log_line(cfg->run_log, "%s bad station removed\n", sta->station);
        free_mat(big_mat);
        return 0;
    }
    free_mat(big_mat);
    return 1;
}

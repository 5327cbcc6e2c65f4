#include "zandor_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CAzim.h"
#include "coordinates.h"
#include "fatal.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

// Appends text to the log at log_fd (opened for appending) whole: a line
// that cannot be written whole (a full disk, a file-size limit) is cut back
// and ends the run, so the log holds whole lines only. Each line reaches
// the file at once: a run stopped by Ctrl-C keeps every line it printed.
void log_write(int log_fd, const char *log_path, const std::string &text)
{
    if (!append_whole(log_fd, text.data(), text.size())) {
        print_write_failure(log_path, errno);
        qln_fatal("%s", "");
    }
}

// Ends the run (-1) when the log opened at log is one of the run's inputs,
// the same device and inode as zandor.ini, the station list or the
// coordinate file: appending would change what the run reads. A log the
// open has just created (created set) is removed first.
void refuse_log_on_input(FILE *log, bool created, const configiinit &cfg)
{
    struct stat log_st;
    if (fstat(fileno(log), &log_st) != 0)
        return;
    const struct {
        const char *key, *path;
    } inputs[] = {{"zandor.ini", "zandor.ini"},
                  {"STATION_LIST", cfg.station_list},
                  {"STATION_COORD", cfg.station_coord}};
    for (const auto &in : inputs) {
        struct stat st;
        if (in.path[0] == '\0' || stat(in.path, &st) != 0 || st.st_dev != log_st.st_dev
            || st.st_ino != log_st.st_ino)
            continue;
        fclose(log);
        if (created)
            unlink(cfg.log_file);
        qln_fatal(" LOG_FILE %s is the file %s itself (%s): not written\n",
                  printable_text(cfg.log_file).c_str(), printable_text(in.path).c_str(), in.key);
    }
}

// The line of a station, as printf's "%s\tDelta: %6.2f deg: %7.1f km\tAZ:
// %5.1f\tback_AZ: %5.1f\t%+06.2f\t%+07.2f\t%+06.2f\t%+07.2f\n" writes it,
// through format_f (the same digits without printf's cost).
void station_line(std::string &line, const char *name, double dist, double km, double az,
                  double back_az, double sta_lat, double sta_lon, double epi_lat, double epi_lon)
{
    const struct {
        const char *before;
        double value;
        int width, prec;
        bool signed_zero_padded;
    } fields[] = {{"\tDelta: ", dist, 6, 2, false},   {" deg: ", km, 7, 1, false},
                  {" km\tAZ:", az, 5, 1, false},      {"\tback_AZ: ", back_az, 5, 1, false},
                  {"\t", sta_lat, 6, 2, true},        {"\t", sta_lon, 7, 2, true},
                  {"\t", epi_lat, 6, 2, true},        {"\t", epi_lon, 7, 2, true}};
    line = name;
    for (const auto &f : fields) {
        // Latitudes within 90, longitudes within 720, distances within 180
        // and azimuths below 360 take at most 8 characters: none is cut.
        char number[40];
        format_f(number, sizeof number, f.value, f.width, f.prec, f.signed_zero_padded,
                 f.signed_zero_padded);
        line.append(f.before).append(number);
    }
    line += '\n';
}

// One pass over the station list for the epicentre (epi_lat, epi_lon).
void list_pass(CAzim &azim, const configiinit &cfg, FILE *list, int log_fd, double epi_lat,
               double epi_lon)
{
    std::string line, out;
    while (read_text_line(list, line)) {
        const char *p = line.c_str();
        // One byte more than a name may hold: a longer name shows as such.
        char name[ZANDOR_LIST_NAME + 2];
        while (scan_word(&p, name, sizeof name)) {
            if (strlen(name) < 3)
                return;
            if (strlen(name) > ZANDOR_LIST_NAME) {
                printf(" station name of more than %d characters: %s... skipped\n",
                       ZANDOR_LIST_NAME, printable_text(name).c_str());
                continue;
            }
            double sta_lat = 0.0, sta_lon = 0.0;
            if (!azim.ident_sta(cfg.station_coord, name, &sta_lat, &sta_lon))
                continue;
            double dist = 0.0;
            // back_AZ: at the epicentre towards the station; AZ: at the
            // station towards the epicentre.
            const double back_az = azim.yelt(&dist, epi_lat, epi_lon, sta_lat, sta_lon);
            const double az = azim.yelt(&dist, sta_lat, sta_lon, epi_lat, epi_lon);
            station_line(out, name, dist, dist * azim.km_per_deg, az, back_az, sta_lat, sta_lon,
                         epi_lat, epi_lon);
            // The console gets a name with control bytes escaped; the log
            // keeps the name as the list gives it.
            const std::string shown = printable_text(name);
            if (shown == name) {
                fputs(out.c_str(), stdout);
            } else {
                std::string console;
                station_line(console, shown.c_str(), dist, dist * azim.km_per_deg, az, back_az,
                             sta_lat, sta_lon, epi_lat, epi_lon);
                fputs(console.c_str(), stdout);
            }
            log_write(log_fd, cfg.log_file, out);
        }
    }
}

} // namespace

int zandor_main()
{
    CAzim azim;
    configiinit cfg{};
    azim.get_config(&cfg);
    struct stat st;
    const bool created = lstat(cfg.log_file, &st) != 0;
    // Opened for appending; written through its descriptor only, a line
    // at a time (log_write).
    FILE *log = open_output(cfg.log_file, "a");
    if (log == nullptr) {
        const int error = errno;
        qln_fatal("2 pb to open :%s: %s\n", printable_text(cfg.log_file).c_str(),
                  open_failure(error));
    }
    refuse_log_on_input(log, created, cfg);
    const int log_fd = fileno(log);
    // An epicentre answer that does not read is asked again (ask_lat_lon).
    double epi_lat = 0.0, epi_lon = 0.0;
    for (;;) {
        FILE *list = open_input(cfg.station_list, "r");
        if (list == nullptr) {
            const int error = errno;
            qln_fatal("1 pb to open :%s: %s\n", printable_text(cfg.station_list).c_str(),
                      open_failure(error));
        }
        skip_byte_order_mark(list);
        if (!ask_lat_lon(" lat lon epicenter ?\n", &epi_lat, &epi_lon)) {
            fclose(list);
            return close_output(log, cfg.log_file) ? 0 : -1;
        }
        list_pass(azim, cfg, list, log_fd, epi_lat, epi_lon);
        fclose(list);
        log_write(log_fd, cfg.log_file, "\n");
        printf(" Results are written in %s", cfg.log_file);
        printf(" press Ctrl C to quit \n");
    }
}

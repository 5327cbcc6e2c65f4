// Records shared by every part of KORMA: the run's configuration, one
// station's loaded channels, a broken-down time, and the spectra and
// per-wave accumulators of the magnitude computation.
#ifndef KORMA_RECORDS_H
#define KORMA_RECORDS_H

#include <cstdint>

#include "path_names.h"

// Version of the program and of its configuration file name.
#define KORMA_VERSION "1_17"

// Rows of a directory listing table.
enum { KORMA_MAX_FILES = 500 };
// Channel slots of a station record; KORMA fills at most three.
enum { KORMA_MAX_CHANNELS = 6 };
// Accepted stations an accumulator holds rows for.
enum { KORMA_MAX_STATIONS = 2000 };

// The run's configuration: paths and settings from the configuration file
// and the command line. One zero-filled record per run, owned by main.
struct mm_config {
    char sac_ascii_dir[QLN_PATH];   // data directory of a "SAC_ASCII" run
    char sac_bin_dir[QLN_PATH];     // data directory of a "SAC_BIN" run
    char durax_dir[QLN_PATH];       // data directory of a "DURAX" run
    char data_dir[QLN_PATH];        // directory the station loop processes
    char r_l_dir[QLN_PATH];         // R_L_DIR: windowed traces
    char spe_dir[QLN_PATH];         // SPE_DIR: spectra files
    char log_dir[QLN_PATH];         // LOG_DIR: run, debug, travel-time logs
    char result_dir[QLN_PATH];      // RESULT_DIR, then the event directory
    char earth_model_dir[QLN_PATH]; // EARTH_MODEL_DIR
    char response_dir[QLN_PATH];    // RESPONSE_DIR
    char log_for_resp[QLN_PATH];    // LOG_FOR_RESP: modulus files
    char model_name[16];              // MODEL_NAME: "ubo" or "zel"
    char format[16];                  // format keyword (argument 1)
    char sSelect[QLN_PATH];         // file-selection pattern (argument 8)
    char sRegion[64];                 // region name (argument 9)
    char station_loc[QLN_PATH];     // STATION_LOC (read by nothing)
    char run_log[QLN_PATH];         // LOG_DIR/run.log
    char debug_log[QLN_PATH];       // LOG_DIR/debug.log
    char mm_r_result[QLN_PATH];     // result directory/Mm_R_result.txt
    char mm_r_all_res[QLN_PATH];    // .../Mm_R_all_res.txt
    char mm_l_result[QLN_PATH];     // .../Mm_L_result.txt
    char mm_l_all_res[QLN_PATH];    // .../Mm_L_all_res.txt
    char station_bad[QLN_PATH];     // STATION_BAD: bad-station file
    char mm_r_vs_period[QLN_PATH];  // .../Mm_R_vs_period.txt
    char mm_l_vs_period[QLN_PATH];  // .../Mm_L_vs_period.txt
    char mm_r_vs_azim[QLN_PATH];    // .../Mm_R_vs_azim.txt
    char mm_l_vs_azim[QLN_PATH];    // .../Mm_L_vs_azim.txt
    char res_r_linear_fit[QLN_PATH]; // .../Res_R_linear_fit.txt
    char res_l_linear_fit[QLN_PATH]; // .../Res_L_linear_fit.txt
    double window_len_minute;         // WINDOW_LEN_MINUTE
    double delta_min_deg;             // DELTA_MIN_DEG
    double delta_max_deg;             // DELTA_MAX_DEG
    double secure_margin_sec;         // SECURE_MARGIN_SEC
    double per_max_sec;               // PER_MAX_SEC
    double per_min_sec;               // PER_MIN_SEC
    double sig_noise_min;             // SIG_NOISE_MIN
    int16_t origin_hour;
    int16_t origin_minute;
    double origin_second;             // seconds with fraction
    int16_t origin_jday;              // day of the year, 1-based
    int16_t origin_year;
    int16_t origin_month;
    int16_t origin_day;
    double epi_lat;                   // epicentre, degrees
    double epi_lon;
    double depth_km;
};

// The eight fields of a broken-down time, shared by the station record and
// date_record.
struct time_fields {
    int16_t jday;                     // day of the year, 1-based
    int16_t day;
    int16_t month;
    int16_t year;
    int16_t hour;
    int16_t minute;
    int16_t second;
    int16_t msec;
};

// One station's loaded channels (vertical, east, north). The date, delta,
// coordinates and codes are those of the channel read last.
struct station_record : time_fields {
    double scale[KORMA_MAX_CHANNELS]; // SCALE of each channel
    double delta;                     // sampling interval, s
    double stla;                      // station latitude, degrees
    double stlo;                      // station longitude, degrees
    double stel;                      // station elevation
    int32_t npts;                     // after alignment: the common length
    char comp[KORMA_MAX_CHANNELS][8]; // component letter of each channel
    char station[32];
    char band[8];                     // first two characters of KCMPNM
    char unit[KORMA_MAX_CHANNELS][8]; // "V" for each channel read
    char network[3];
    char location[5];                 // empty for an undefined KHOLE
    int32_t nvo;                      // channels loaded: 1 or 3
    double dStart;                    // start of the common window, epoch s
};

// A broken-down time (or a duration, see CUtil::split_seconds).
struct date_record : time_fields {
    double fsec;                      // second with its fraction
};

// Spectra of one wave type at one station, over the period band
// (periods decreasing with the index).
struct mm_spectrum {
    int32_t n;
    double *period;
    double *signal;
    double *noise;
    double *snr;
    int32_t signal_first; // first sample of the signal window, set with signal
};

// Results of one wave type over the run: one row of per-period magnitudes
// per accepted station, the station magnitudes and the last station's
// figures. Allocated and released with the helpers of mm_accumulator.h.
// A row is sized to its station's band when the station's magnitude
// computation starts (mm_station_row), so a band of any length fits; rows
// of stations on other grids may differ in length, and a reader takes an
// entry beyond a row's length as 0 (mm_row_value). `periods` grows to the
// longest band seen. At most KORMA_MAX_STATIONS rows.
struct mm_accumulator {
    unsigned char no_plateau;   // 1: the last station found no run ("*")
    int32_t nper;               // band length of the last station computed
    int32_t count;              // accepted stations; the row filled next
    int32_t idx;                // band index of the last chosen period
    double *Mm[KORMA_MAX_STATIONS]; // per-period magnitudes, null until used
    int32_t Mm_len[KORMA_MAX_STATIONS]; // entries of each row
    double *Mm_sta;             // station magnitudes, stored by the loop
    int32_t nsta;               // entries of Mm_sta (the listed files)
    double *periods;            // the band's periods, s
    int32_t nperiods;           // entries of periods
    int32_t nlines;             // result lines written so far in the run
    double last_Mo;             // seismic moment of last_Mm, N.m
    double last_Mm;             // the last station's magnitude
    double last_period;         // period of the chosen magnitude, s
    double last_snr;            // signal/noise ratio at that period
};

#endif

// KORMA's application class: the configuration reader, the station loop
// with its per-station driver, and the Rayleigh and Love window selections.
#ifndef KORMA_CMMPROCESS_H
#define KORMA_CMMPROCESS_H

#include <string>
#include <vector>

#include "korma_records.h"

class CMmProcess {
public:
    // Reads the key-value configuration file at path into *cfg (a
    // byte-order mark at its start skipped; the last of a key given twice
    // wins; a text key written alone empties its field). Exits with -1
    // when the file cannot be opened, holds a line (other than a comment)
    // longer than 259 characters, when the last line of a key holds more
    // than one word after it (" pb in configuration: %s has text after its
    // value %s: %s"), or when the last value of a number key is empty
    // (" pb in configuration: %s has no value") or does not scan whole as
    // a finite number (" pb in configuration: %s %s is not a number").
    // Ranges are check_config's.
    void read_config_ini(const char *path, mm_config *cfg);

    // --- Station loop ---

    // Lists the files of the data directory that match the selection, runs
    // each through process_station_file, then writes the network statistics
    // of both wave types. Exits with 0 (" no files %s in %s ") when none.
    void process_stations(mm_config *cfg);

    // Loads the station of path, applies the bad-station list, computes its
    // Rayleigh and (Rayleigh positive) Love magnitudes and ALLPARAM.LOG
    // block. Returns 1 when the Rayleigh magnitude was positive, else 0.
    int process_station_file(const char *path, mm_config *cfg, mm_accumulator *acc_r,
                             mm_accumulator *acc_l);

    // Signal and noise selections, snr and station magnitude of Rayleigh
    // waves into *spectrum and *acc. Returns the magnitude; 0.0 when a
    // selection fails.
    double mm_rayleigh(mm_spectrum *spectrum, station_record *sta, mm_config *cfg,
                       mm_accumulator *acc, double **channels);

    // The same for Love waves; n_rayleigh sizes zero Love arrays when the
    // noise selection fails. Returns the magnitude; 0.0 when not computed.
    double mm_love(int n_rayleigh, mm_spectrum *spectrum, station_record *sta, mm_config *cfg,
                   mm_accumulator *acc, double **channels);

    // Appends the station's block to "<result_dir>/ALLPARAM.LOG": one line
    // per Rayleigh period. Exits with -1 (" pb to open :%s") when it cannot
    // be opened, (" pb to write %s") when it cannot be written whole.
    void write_allparam(mm_config *cfg, const mm_spectrum *spec_r, const mm_spectrum *spec_l,
                        const station_record *sta);

    // Entries of the data directory, read once by process_stations for the
    // horizontal search of every station (null outside the loop).
    const std::vector<std::string> *data_entries = nullptr;

    // --- Window selection ---

    // Rayleigh waves on the vertical: cuts the signal (noise 0) or noise
    // window of channels[], writes it, fills *spectrum with the corrected band
    // spectrum. Returns 1, or 0 (spectrum untouched) when not usable.
    int select_rayl(char noise, mm_config *cfg, station_record *sta, double **channels,
                    mm_spectrum *spectrum);

    // Love waves on the transverse trace rotated from the two horizontals
    // with the back azimuth; the window is clamped to the record. Returns
    // 1, or 0 (spectrum untouched) when the station is not usable.
    int select_love(char noise, mm_config *cfg, station_record *sta, double **channels,
                    mm_spectrum *spectrum);
};

// Checks the settings against their ranges and the directory keys: false,
// after " pb in configuration: <KEY> ..." naming the key, when a required
// text is empty, a text holds a control character (control_character_fault:
// the character and its place said; Latin-1 text is none), or a number lies outside
// its range: 0 < PER_MIN_SEC < PER_MAX_SEC; PER_MAX_SEC s <=
// WINDOW_LEN_MINUTE x 60 and WINDOW_LEN_MINUTE <= 1440 (a day);
// 0 <= SECURE_MARGIN_SEC < the window's seconds; 0 <= DELTA_MIN_DEG <
// DELTA_MAX_DEG <= 180; SIG_NOISE_MIN >= 0; MODEL_NAME ubo or zel.
bool check_config(const mm_config *cfg);

#endif

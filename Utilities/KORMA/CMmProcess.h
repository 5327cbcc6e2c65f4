// KORMA's application class: the configuration reader and the station loop.
#ifndef KORMA_CMMPROCESS_H
#define KORMA_CMMPROCESS_H

#include "korma_records.h"

class CMmProcess {
public:
    // Reads the key-value configuration file at path into *cfg; no value
    // is checked. Exits with -1 when the file cannot be opened or holds a
    // line (other than a comment) longer than 259 characters.
    void read_config_ini(const char *path, mm_config *cfg);

    // Processes every file of the data directory that matches the
    // selection. Exits with status 0 (" no files %s in %s ") when none does.
    void process_stations(mm_config *cfg);

    // Handles the file at path: loads the station's channels and applies
    // the bad-station list. Returns 1 when the station was processed, else 0.
    int process_station_file(const char *path, mm_config *cfg);
};

// Checks the settings that the run divides by or indexes with, and the
// directory keys: false, after a message naming the key, when one is empty
// or out of range.
bool check_config(const mm_config *cfg);

#endif

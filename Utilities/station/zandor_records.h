// zandor's records: the configuration read from "zandor.ini" and the
// widths of station names.
#ifndef ZANDOR_RECORDS_H
#define ZANDOR_RECORDS_H

#include "path_names.h"

// Longest station name of the station list, and of the coordinate file.
enum { ZANDOR_LIST_NAME = 15, ZANDOR_COORD_NAME = 19 };

// The three file names of a run, one record per run; a key that
// "zandor.ini" does not give leaves its field empty.
struct configiinit {
    char reserved[QLN_PATH];      // read by nothing
    char station_list[QLN_PATH];  // STATION_LIST
    char station_coord[QLN_PATH]; // STATION_COORD
    char log_file[QLN_PATH];      // LOG_FILE
};

#endif

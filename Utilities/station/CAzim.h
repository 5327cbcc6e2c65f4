// zandor's routines: distance and azimuths, station look-up and the
// configuration file.
#ifndef CAZIM_H
#define CAZIM_H

#include "station_table.h"
#include "zandor_records.h"

class CAzim {
public:
    double pi;         // 3.141592653589793
    double km_per_deg; // kilometres per degree on an Earth of radius 6371.5 km

    CAzim();

    // The distance and azimuth of station::yelt (station_geodesy.h).
    double yelt(double *dist, double lat1, double lon1, double lat2, double lon2);

    // Looks the station name up in the coordinate file at path (records
    // "name lat lon [elevation]", one a line, a byte-order mark at the
    // file's start skipped; a record whose name agrees
    // with name in its first 5 characters is the station) and stores its
    // latitude and longitude. The file is read at the first look-up and
    // kept for the run (read again only for another path). Returns false,
    // with *lat and *lon untouched, after "pb to open <path> (<reason>)\n"
    // when the file cannot be opened, or after "Erreur station %s non
    // existante\n" when no record of the file is the station. A record name
    // over ZANDOR_COORD_NAME characters met on the way is skipped with a
    // message; a record without a valid latitude and longitude is skipped
    // with one naming its line when the file is read.
    bool ident_sta(const char *path, const char *name, double *lat, double *lon);

    // Fills *cfg from "zandor.ini" in the working directory (a byte-order
    // mark at its start skipped): prints " 200 ", echoes every line but
    // comments (";" or "#" first; control bytes
    // escaped, see printable_text), stores the values of STATION_COORD,
    // STATION_LIST and LOG_FILE (a later line wins; other keys are
    // ignored), then prints the three names. Each value is one word, a
    // path. Exits -1 after "xpb to open zandor.ini: <reason>\n" when the
    // file cannot be opened, or after a message naming the file and the key when one of
    // the three has no value, text after its value, or a value longer than
    // QLN_PATH - 1 characters. Returns 1.
    int get_config(configiinit *cfg);

private:
    station_table coords_; // the coordinate file of the look-ups
};

#endif

// Small services shared by KORMA: channel-name classification, distance and
// azimuth, dates, the one-line log writer, the bad-station test, a stop that
// waits for a key, range extrema and fixed-width text copies.
#ifndef KORMA_CUTIL_H
#define KORMA_CUTIL_H

#include <cstdio>

#include "korma_records.h"

class CDirList;

class CUtil {
public:
    // First of 'Z', 'N' or 'E' met in the channel name, scanning from its
    // start; 'X' when none occurs (also for the empty name).
    char component_letter(const char *name);

    // Azimuth in degrees, [0, 360), at point 1 towards point 2 (geocentric
    // latitudes); writes the distance in degrees to *dist. Coincident and
    // antipodal points give azimuth 0.
    double dist_azimuth(double *dist, double lat1, double lon1, double lat2,
                        double lon2);

    // A finite longitude brought into [-180, 180): one in that range is
    // returned as it is (-0 as 0); another, turned by whole turns, is
    // rounded to 1e-9 degree so that the names of one place (-174.8, 185.2,
    // -534.8) give the same double.
    double normal_longitude(double lon);

    // Broken-down UTC time of epoch seconds t (t >= 0).
    date_record sec70_to_date(double t);

    // Epoch seconds of a date; the fraction of `seconds` carries over.
    double date_to_sec70(int year, int month, int day, int hour, int minute,
                         double seconds);

    // Appends one formatted line (at most 399 characters) to the file at
    // `path`, opening and closing it. Exits with -1 (" pb to open :%s")
    // when the file cannot be opened.
    void log_line(const char *path, const char *format, ...)
        __attribute__((format(printf, 3, 4)));

    // The same line printed on the console, then appended as log_line does.
    void log_and_print(const char *path, const char *format, ...)
        __attribute__((format(printf, 3, 4)));

    // Closes an output of the run (table, window, spectrum, modulus file,
    // log) opened with open_output. Exits with -1 after " pb to write %s\n"
    // naming the final file (shown_name) when a write, the flush or the
    // close failed: a run whose results did not reach the disk does not
    // claim success.
    void close_result(FILE *f, const char *path);

    // True when `station` is one of the blank-separated words of the file
    // at `path` (exact, whole words). Exits with -1 ("pb to open :%s") when
    // the file cannot be opened.
    bool station_in_list(const char *station, const char *path);

    // Prints `text` and a line end, waits for a key (see console.h), then
    // exits with `status`.
    [[noreturn]] void stop_with_message(const char *text, int status);

    // Largest (smallest) value of x over [first, end); *index receives its
    // last occurrence. An empty range reads nothing, returns 0.0 and leaves
    // *index as it was.
    double max_with_index(int first, int end, int *index, const double *x);
    double min_with_index(int first, int end, int *index, const double *x);

    // Copies exactly n characters of src to dst and writes a NUL at dst[n].
    void copy_chars(char *dst, const char *src, int n);

    // Copies src to dst without its spaces (tabs stay) and terminates dst.
    void copy_no_blanks(char *dst, const char *src);

    // Zero-fills every row of the listing table.
    void clear_file_list(CDirList *list);

    // 1-based position where pair[0] is followed by pair[1] in text; 0 when
    // it does not occur or text is shorter than two characters.
    int find_char_pair(const char *pair, const char *text);

    // A duration broken down: jday = whole days, then hour, minute, second,
    // msec of the rest, fsec = the rest's seconds with fraction.
    date_record split_seconds(double seconds);

    // 1-based line of f's current position, found by reading f again from
    // its start (the position is lost): for the message of a run that ends.
    // 0 when the stream cannot tell its position.
    int line_of_position(FILE *f);

    // Latitude, longitude and elevation of the first line of the station
    // coordinate file whose name agrees with `station` in its first four
    // characters. Exits with -1 on an unreadable file, a bad line or no match.
    void read_station_coords(const char *path, const char *station,
                             double *lat, double *lon, double *elev);
};

#endif

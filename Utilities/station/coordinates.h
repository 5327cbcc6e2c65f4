// Latitude and longitude pairs read from the console or a station file.
// A value is taken only when it is a whole word that is a finite number
// within [-90, 90] for a latitude, [-720, 720] for a longitude: "45,5",
// "20x", nan, inf, a latitude past a pole or a longitude of many turns
// never reach a distance or a printed line.
#ifndef STATION_COORDINATES_H
#define STATION_COORDINATES_H

// Scans a latitude then a longitude at *pos, in degrees. Each value that
// converts and is valid is stored and *pos moved past it; the scan stops
// at the first that is not. Returns the number stored (0, 1 or 2).
int scan_lat_lon(const char **pos, double *lat, double *lon);

// Prints prompt and reads one answer line (console_read_answer: pending
// input discarded on a terminal only, the prompt flushed before the read
// unless standard input is a regular file) until a line starts with a
// latitude and a longitude (scan_lat_lon), whose values it stores; the
// rest of that line is dropped. A line that does not (numbers that touch,
// "-21.30-174.80", a decimal comma, a latitude past a pole) is said,
// " answer not read: "<line>" (...)", its text escaped, and the prompt
// asked again; an empty line asks again without a word. Returns true when
// both values were stored; false, both untouched, at end of input.
bool ask_lat_lon(const char *prompt, double *lat, double *lon);

#endif

// The zandor program: for each epicentre asked at the console, the
// distance and azimuths of every station of the station list, printed and
// appended to the log.
#ifndef ZANDOR_RUN_H
#define ZANDOR_RUN_H

// Runs until standard input ends, then returns 0 (-1 when the log cannot
// be closed whole). Exits -1 after its message when "zandor.ini", the log
// or the station list cannot be opened, when the log is one of those
// inputs or the coordinate file (the same device and inode), or when a log
// line cannot be written whole (the line is then cut back: the log holds
// whole lines only).
int zandor_main();

#endif

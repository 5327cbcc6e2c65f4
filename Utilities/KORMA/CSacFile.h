// KORMA's SAC trace class. The read side loads one station's channels from
// SAC alphanumeric files and aligns them on their common time window; the
// write side writes windowed traces and converts binary SAC files.
#ifndef KORMA_CSACFILE_H
#define KORMA_CSACFILE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "korma_records.h"
#include "libQLN.h"

class CSacFile {
public:
    // --- Loading and alignment ---

    // Loads the station of the trace file at path (channel 0) and, with
    // `search`, its east and north channels from cfg->sac_ascii_dir, into
    // *sta and a new nvo x npt_new matrix of the common window (the caller
    // frees it). Null when channel 0 is not accepted or nothing overlaps.
    // The channels pass through a fresh temporary file of the run's own,
    // "KORMA_tmpx.tmpx.XXXXXX" in $QLN_TMP, removed at once; exits with -1
    // when QLN_TMP is unset or empty or the file cannot be created there.
    mat load_station_channels(int search, const char *path, station_record *sta,
                              mm_config *cfg);

    // Reads channel 0 and, with `search`, the horizontals into the open
    // temporary file tmp. Returns 3, 1, or 0 when channel 0 is not accepted.
    int read_channels_to_temp(int search, station_record *sta, mm_config *cfg,
                              const char *path, FILE *tmp);

    // Writes into out the path of the one file of cfg->sac_ascii_dir that
    // holds component `letter` of the station of *sta; out is left as it
    // was when no file or several match. Returns the number of matches.
    int find_component_file(char *out, const char *letter, station_record *sta,
                            mm_config *cfg);

    // Reads channel k from the trace file at path and appends its samples
    // to tmp. Returns 1, or 0 with the reason in `rejection` when its header
    // is not accepted, a sample does not scan (rejected_samples; the reason
    // names the sample, its line and its text) or path is no regular file
    // (never waited on). Samples missing at the end of the file are 0.
    // Exits with -1 when a regular file cannot be opened or read.
    int read_channel_to_temp(int k, const char *path, FILE *tmp, station_record *sta,
                             mm_config *cfg);

    // Reads the 30 header lines of channel k from f (the file at path) into
    // *sta, unchanged when the header is rejected; the date fields of *sta
    // and first_sample are those of the first sample, the reference time
    // plus B (sac_start.h). Returns 1, or 0 with the
    // reason in `rejection` (and debug_log but for an undefined SCALE);
    // exits -1 when a line does not scan, naming the field, its text and
    // the file after the line's own message.
    int read_sac_ascii_header(int k, FILE *f, station_record *sta, const char *debug_log,
                              const char *path = "");

    // Reads the nvo channels back from the start of tmp and copies each
    // one's common window, from its start time `start`[k], into the rows of
    // big_mat. Exits with -1 when tmp cannot be written or read whole.
    void read_aligned_channels(FILE *tmp, int nvo, int npt_new, double delta,
                               mat big_mat, const double *start, mm_config *cfg);

    // --- Windowed traces ---

    // Writes the window of *w (w->npts samples of x) as the SAC alphanumeric
    // file "<dir>/<type>_<yyyy>_<mm>_<dd>.<station>.<hhmn>_<comp>_<loc>.SAC".
    // Exits with -1 ("pb to write %s in write_sac_file") when it cannot be
    // created (a link at its name is not followed), after " pb to write
    // %s\n" when it cannot be written whole.
    void write_sac_file(const char *type, const char *dir, station_record *w,
                        const double *x);

    // Writes the 30-line minimal header of *w to f (a two-digit year 71-99
    // gets 1900 added, in *w). Returns 1.
    int write_sac_ascii_header(FILE *f, station_record *w);

    // Writes n samples of x to f, five a line, then a line end. Returns 1.
    int write_sac_ascii_data(FILE *f, int n, const double *x);

    // --- Binary conversion ---

    // Asks for a selection pattern (empty: "*.*"), then converts every
    // matching binary file of cfg->sac_bin_dir into a SAC alphanumeric file.
    void convert_sac_bin_dir(mm_config *cfg);

    // Converts the binary file at path (listed as name) into
    // "<y>.<jjj>.<hh>.<mn>.<net>.<sta>.<loc>.<cmp>.SAC.ASC", the time of
    // its first sample (reference time plus B); the header is copied as it
    // stands, B included. Returns 1 after the file was written; 0, after a
    // message, when it was skipped (it cannot be read, B cannot be used, or
    // it cannot be created: a link at its name is not followed).
    // Exits with -1 after " pb to write %s\n" when the file cannot be
    // written whole; the cut file is removed.
    int sac_bin_to_ascii(const char *path, const char *name, mm_config *cfg);

    // Reads and byte-reverses the header (flag 0) or the header and the NPTS
    // samples into x (flag 1). Returns 1, or 0 when the file cannot be
    // opened (or is no regular file), is short, or has NPTS <= 0 or more
    // samples than it holds.
    int read_sac_bin(int flag, const char *path, sac_bin_header *h, double *x);

    // Writes a byte-reversed binary header as the 30 header lines of a SAC
    // alphanumeric file, fields separated by one tab.
    void print_sac_header_ascii(FILE *f, sac_bin_header *h);

    // Entries of cfg->sac_ascii_dir read once by the station loop: the
    // horizontal search matches them instead of listing the directory for
    // every station. Null: the directory is listed.
    const std::vector<std::string> *data_entries = nullptr;

    // Why the last header (or, with rejected_samples, the last channel's
    // samples) was rejected, or why load_station_channels gave no station:
    // for the line that names the station left out.
    std::string rejection;
    bool rejected_samples = false;
    // What became of a horizontal channel at path that was rejected.
    std::string rejection_note(const char *path) const;
    // Why the station keeps its vertical channel alone (empty when all
    // three channels are loaded): what became of each horizontal.
    std::string horizontals;

    // Alignment figures of the station being loaded.
    int32_t npt_new = 0;     // samples of the common window
    int32_t decalage = 0;    // offset of the window in the channel copied
    double dStart = 0.0;     // start of the common window, epoch seconds
    double dEnd = 0.0;       // end of the common window, epoch seconds
    int32_t npts[3] = {};    // samples of each channel
    double start[3] = {};    // epoch time of each channel's first sample
    double first_sample = 0.0; // the same of the header read last
    double end[3] = {};      // start + npts x delta
};

#endif

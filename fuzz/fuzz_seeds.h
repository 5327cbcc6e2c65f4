// Small valid input files for the fuzz targets, made with the test suite's
// own fixtures: the seed corpora, and the fixed files some targets need.
#ifndef QLN_FUZZ_SEEDS_H
#define QLN_FUZZ_SEEDS_H

#include <string>
#include <vector>

// A SAC alphanumeric trace of station G.KONO.00, component kcmpnm, npts
// samples at 1 s, starting 2009-02-18 21:53:00.
std::string seed_sac_ascii(const char *kcmpnm, int npts);

// The same trace as a binary SAC file (numbers big-endian).
std::string seed_sac_bin(const char *kcmpnm, int npts);

// A named file and its bytes.
struct seed_file {
    std::string name;
    std::string bytes;
};

// The files of both Earth models ("mod_cro.zel", "rvit.zel", ...,
// "RAYL_U_Q_T_550.ubo", ...), valid and small.
std::vector<seed_file> seed_model_files();

// Writes the seed corpus of every target into dir/<target>/ (directories
// made as needed). Returns the number of files written, -1 on failure.
int write_seed_corpora(const std::string &dir);

#endif

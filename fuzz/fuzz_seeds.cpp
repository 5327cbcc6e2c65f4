/*
 * Builds the seed corpora of the fuzz targets from the test fixtures (SacAscii, SacBin, RespFile,
 * ModelFiles) and from inline text, and writes each seed to dir/<target>/<name>. Seeds are
 * collected as target, name and bytes, first in a fixed table and then in a second list that loops
 * fill for the response, model and grid targets. Both lists are written in one pass at the end.
 * One byte string often serves several targets.
 */
#include "fuzz_seeds.h"
#include "model_files.h"
#include "sac_files.h"
#include "test_temp_dir.h"

#include <cmath>
#include <sys/stat.h>


namespace {

// A sine of amplitude 1000 advancing 0.05 rad a sample (about 126 samples a period), so every seed
// trace has nonzero, varying samples.
std::vector<double> wave(int npts)
{
    std::vector<double> v(static_cast<size_t>(npts));
    for (int i = 0; i < npts; i++)
        v[static_cast<size_t>(i)] = 1000.0 * sin(0.05 * i);
    return v;
}

// A UTF-8 byte-order mark.
const std::string kMark = "\xEF\xBB\xBF";

// One corpus file: target is the subdirectory of dir, name the file in it, bytes its contents.
struct seed {
    const char *target;
    std::string name;
    std::string bytes;
};

// Every key is set once, then extra is appended, so a key in extra repeats one already set, as
// LOG_DIR does in the comments seed.
std::string config_text(const std::string &extra)
{
    return "; KORMA configuration\nRESULT_DIR /data/res\nR_L_DIR /data/rl\nSPE_DIR /data/spe\n"
           "LOG_DIR /data/logs\nRESPONSE_DIR /data/resp\nLOG_FOR_RESP /data/mod\n"
           "EARTH_MODEL_DIR /data/earth\nMODEL_NAME zel\nSTATION_LOC /data/sta.txt\n"
           "STATION_BAD /data/bad.txt\nWINDOW_LEN_MINUTE 40\nDELTA_MIN_DEG 10\n"
           "DELTA_MAX_DEG 160\nSECURE_MARGIN_SEC 100\nSIG_NOISE_MIN 3\nPER_MIN_SEC 60\n"
           "PER_MAX_SEC 300\n"
           + extra;
}

// tornel.ini: four lines of comments, then rate, channels, corners and
// orders, each followed by its label.
std::string tornel_ini(const std::string &values)
{
    return "tornel configuration\n-------------------\nvalues, each followed by its label\n"
           "\n"
           + values;
}

// Response files: velocity in rad/s, displacement in Hz with zeros, CRLF.
std::vector<std::string> response_files()
{
    // v keeps the RespFile defaults apart from its zeros and poles. b sets type B and unit M, its
    // own A0 and an end field. crlf is v with CRLF line ends and another unit.
    RespFile v;
    v.zeros = {{0.0, 0.0}, {0.0, 0.0}};
    v.poles = {{-0.0123, 0.0123}, {-0.0123, -0.0123}, {-39.18, 49.12}};
    RespFile b;
    b.type = "B";
    b.unit = "M";
    b.A0 = 2.5e3;
    b.zeros = {{0.0, 0.0}};
    b.poles = {{-0.002, 0.0}, {-8.0, 6.0}};
    b.end = "2010,001";
    RespFile crlf = v;
    crlf.eol = "\r\n";
    crlf.unit = "M/S**2";
    return {v.text(), b.text(), crlf.text()};
}

} // namespace

std::vector<seed_file> seed_model_files()
{
    ModelFiles m;
    m.zel();
    m.ubo();
    std::vector<seed_file> files;
    // write_seed_corpora relies on this order: index 0 is mod_cro.zel, 3 is rper.zel and 7 is
    // mod_cro.ubo.
    for (const char *name : {"mod_cro.zel", "rvit.zel", "rq.zel", "rper.zel", "lov_vit.zel",
                             "lov_q.zel", "lov_per.zel", "mod_cro.ubo", "RAYL_U_Q_T_550.ubo",
                             "lov_vit.ubo", "lov_q.ubo", "lov_per.ubo"})
        files.push_back({name, read_file(m.dir.file(name))});
    return files;
}

std::string seed_sac_ascii(const char *kcmpnm, int npts)
{
    SacAscii s;
    s.kcmpnm = kcmpnm;
    s.samples = wave(npts);
    return s.text();
}

std::string seed_sac_bin(const char *kcmpnm, int npts)
{
    SacBin b;
    b.text(160, 8, kcmpnm);
    for (double v : wave(npts))
        b.samples.push_back(static_cast<float>(v));
    return b.file();
}

int write_seed_corpora(const std::string &dir)
{
    // Variants of the basic trace: crlf has CRLF line ends and KHOLE -12345. short_trace announces
    // 25 samples but holds 20. columns writes real and sample columns as %15.8E after a byte-order
    // mark. scaled is a binary file of three samples with fval[3] set to 2.
    SacAscii crlf;
    crlf.samples = wave(12);
    crlf.eol = "\r\n";
    crlf.khole = "-12345";
    SacAscii short_trace;
    short_trace.samples = wave(20);
    short_trace.npts = 25;
    SacAscii columns;
    columns.samples = wave(12);
    columns.real_column = columns.sample_column = "%15.8E";
    columns.mark = "\xEF\xBB\xBF";
    SacBin scaled;
    scaled.fval[3] = 2.0f;
    scaled.samples = {1.0f, -2.0f, 3.5f};

    // Names only need to be unique within a target, so lhz_40 or crlf_12 recur in several
    // subdirectories without clashing.
    const seed seeds[] = {
        {"sac_ascii_fuzz", "lhz_40", seed_sac_ascii("LHZ", 40)},
        {"sac_ascii_fuzz", "crlf_12", crlf.text()},
        {"sac_ascii_fuzz", "short_20_of_25", short_trace.text()},
        {"sac_ascii_fuzz", "columns_mark_12", columns.text()},
        {"sac_bin_fuzz", "lhz_40", seed_sac_bin("LHZ", 40)},
        {"sac_bin_fuzz", "scale_2", scaled.file()},
        {"korma_header_fuzz", "lhz_300", seed_sac_ascii("LHZ", 300)},
        {"korma_header_fuzz", "crlf_12", crlf.text()},
        {"korma_header_fuzz", "short_20_of_25", short_trace.text()},
        {"korma_header_fuzz", "columns_mark_12", columns.text()},
        {"korma_convert_fuzz", "lhz_40", seed_sac_bin("LHZ", 40)},
        {"korma_convert_fuzz", "scale_2", scaled.file()},
        {"korma_config_fuzz", "full", config_text("")},
        {"korma_config_fuzz", "comments",
         config_text("# comment\n% comment\n   LOG_DIR   /data/other\nlog_dir x\nPER_MIN_SEC\n")},
        {"korma_config_fuzz", "crlf", "RESULT_DIR /r\r\nMODEL_NAME ubo\r\nPER_MAX_SEC 2e2\r\n"},
        {"bad_station_fuzz", "listed", "KONO\nXXXX KONO BAD\n"},
        {"bad_station_fuzz", "absent", "ANMO\nKONO\tanmo\n\n"},
        {"listing_fuzz", "names",
         "2009.049.21.53.G.KONO.00.LHE.SAC\n2009.049.21.53.G.KONO.00.LHN.SAC\n"
         "2009.049.21.53.G.KONO.00.LHZ.SAC\n"},
        {"listing_fuzz", "paths", "/data/a.sac\n/data/b.sac\nx\nc.sac\n"},
        {"tornel_sac_fuzz", "bhz_40", seed_sac_ascii("BHZ", 40)},
        {"tornel_sac_fuzz", "crlf_12", crlf.text()},
        {"tornel_sac_fuzz", "short_20_of_25", short_trace.text()},
        {"tornel_sac_fuzz", "columns_mark_12", columns.text()},
        {"text_scan_fuzz", "columns", " 1.00000000E+00-2.27070000E+04 -12345-12345 5--3 1e-5\r\n"},
        {"text_scan_fuzz", "numbers", "+.5 7. 0x10 nan -INF 1e400 1e-400 12O 2147483648 -7"},
        {"text_scan_fuzz", "echoes", "S\xC3\xA3o \xE3 \xC2\x9B \x1b[2J \xF0\x9F\x98\x80 \xED\xA0\x80"},
        {"tornel_ini_fuzz", "filters",
         tornel_ini("8000 sampling_rate\n1 channels\n0.5 high_pass_Hz\n20 low_pass_Hz\n"
                    "2 high_pass_order\n4 low_pass_order\n")},
        {"tornel_ini_fuzz", "no_filter",
         tornel_ini("22050 rate 1 channel 0 hp -1 lp 0 hp_order 0 lp_order trailing words\n")},
        {"tornel_ini_fuzz", "crlf",
         tornel_ini("44100\trate\r\n1\tch\r\n1e-1\thp\r\n0\tlp\r\n16\tho\r\n0\tlo\r\n")},
        // More than 268435455 samples a second: rate * 16 overflows 32 bits,
        // the bytes a second (2008882002) do not.
        {"tornel_ini_fuzz", "rate_1004441001",
         tornel_ini("1004441001 sampling_rate\n1 channels\n0 high_pass_Hz\n0 low_pass_Hz\n"
                    "0 high_pass_order\n0 low_pass_order\n")},
        {"brolle_fuzz", "lhz_40", seed_sac_bin("LHZ", 40)},
        {"brolle_fuzz", "scale_2", scaled.file()},
        {"xy_data_fuzz", "points", "0 1\n1 2.5\n2\t-3e2\n3.5 4\n"},
        {"xy_data_fuzz", "text_after", "-1e-3 7\n  2 8 comment\n3\nx y\n4 5\n"},
        // A UTF-8 byte-order mark at the start, which the readers skip.
        {"korma_config_fuzz", "byte_order_mark", kMark + config_text("")},
        {"bad_station_fuzz", "byte_order_mark", "KONO\n" + kMark + "KONO BAD\n"},
        {"tornel_ini_fuzz", "byte_order_mark",
         kMark + tornel_ini("8000 rate\n1 channels\n0 hp\n0 lp\n0 hp_order\n0 lp_order\n")},
        {"xy_data_fuzz", "byte_order_mark", kMark + "0 1\n1 2.5\n"},
    };
    std::vector<seed> more;
    const std::vector<std::string> responses = response_files();
    const char *response_names[] = {"velocity", "hz", "crlf"};
    // Both response targets get the same three files, named velocity, hz and crlf, so responses
    // and response_names must stay the same length.
    for (size_t i = 0; i < responses.size(); i++) {
        more.push_back({"korma_response_fuzz", response_names[i], responses[i]});
        more.push_back({"orlune_response_fuzz", response_names[i], responses[i]});
    }
    more.push_back({"korma_response_fuzz", "byte_order_mark", kMark + responses[0]});
    more.push_back({"orlune_response_fuzz", "byte_order_mark", kMark + responses[0]});
    const std::vector<seed_file> models = seed_model_files();
    // Each model seed starts with one byte holding the file's index in seed_model_files' list (0
    // to 11), followed by that file's bytes.
    for (size_t i = 0; i < models.size(); i++)
        more.push_back({"korma_model_fuzz", models[i].name.c_str(),
                        std::string(1, static_cast<char>(i)) + models[i].bytes});
    // rper.zel, the fourth file, after a byte-order mark.
    more.push_back({"korma_model_fuzz", "byte_order_mark",
                    std::string(1, static_cast<char>(3)) + kMark + models[3].bytes});
    // Each grid seed is a line of four numbers and a model name, then the mod_cro file of that
    // model. models[0] is mod_cro.zel and models[7] is mod_cro.ubo, matching the name that ends
    // the line.
    const char *geometries[] = {"-27.41 -176.42 -21.2 -175.2 zel", "43 12 10 12 ubo",
                                "90 0 -90 0 zel", "0 0 0 170 ubo"};
    const std::string *grid[] = {&models[0].bytes, &models[7].bytes, &models[0].bytes,
                                 &models[7].bytes};
    const char *grid_names[] = {"tonga_zel", "south_ubo", "pole_zel", "equator_ubo"};
    // geometries, grid and grid_names are indexed together and must keep the same length and
    // order.
    for (int i = 0; i < 4; i++)
        more.push_back({"korma_grid_fuzz", grid_names[i], geometries[i] + std::string("\n") + *grid[i]});

    int count = 0;
    // mkdir's result is ignored: a directory that already exists is used as it is, and any other
    // failure shows up when write_file fails.
    mkdir(dir.c_str(), 0755);
    std::vector<seed> all(std::begin(seeds), std::end(seeds));
    all.insert(all.end(), more.begin(), more.end());
    for (const seed &s : all) {
        const std::string sub = dir + "/" + s.target;
        mkdir(sub.c_str(), 0755);
        // The first failed write returns -1 at once, and the files written before it stay on disk.
        if (!write_file(sub + "/" + s.name, s.bytes))
            return -1;
        count++;
    }
    // On success the count equals the number of seeds in both lists.
    return count;
}

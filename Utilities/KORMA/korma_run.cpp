#include "korma_run.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CDirList.h"
#include "CMmProcess.h"
#include "CSacFile.h"
#include "CUtil.h"
#include "korma_model.h"
#include "korma_setup_checks.h"
#include "korma_settle.h"
#include "korma_staging.h"
#include "text_fields.h"
#include "libQLN.h"
#include "shell_command.h"
#include "dir_locks.h"

namespace {

void print_usage()
{
    printf("KORMA version %s \n", KORMA_VERSION);
    printf(" needs  10 arguments\n");
    printf(" example: \n");
    printf("KORMA_1_17 SAC_ASCII  /home/Public/Signal/Sac_ascii/2009_02_18_kermadec/00   "
           "18/02/2009 21:53:45 -27.41 -176.42 25 *.LHZ.* kermadec\n");
}

void print_banner(int argc, char **argv)
{
    print_usage();
    printf("nArg: %d\n", argc);
    for (int i = 1; i < argc; i++)
        printf("%d : %s\n", i, printable_text(argv[i]).c_str());
}

// No argument, -h or --help: the usage is asked for, configuration or not.
bool help_requested(int argc, char **argv)
{
    return argc == 1
           || (argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0));
}

// The usage with the arguments spelled out, then where the configuration
// file is looked for and whether it is there.
void print_help()
{
    print_usage();
    printf(" usage: KORMA FORMAT DATA_DIR DD/MM/YYYY HH:MM:SS LAT LON DEPTH PATTERN REGION\n");
    printf("   FORMAT: SAC_ASCII (measure the SAC alphanumeric traces of DATA_DIR), SAC_BIN "
           "(convert the binary SAC files of DATA_DIR), DURAX (listed, not read)\n");
    printf("   PATTERN selects the vertical-component files (quote it); QLN_TMP must name a "
           "directory for the temporary channel file\n");
    printf(" configuration file: $TOLVACFGDIR/KORMA_%s.ini, or KORMA_%s.ini in the working "
           "directory when TOLVACFGDIR is unset or empty\n",
           KORMA_VERSION, KORMA_VERSION);
    const char *dir = env_value("TOLVACFGDIR");
    if (dir == nullptr)
        printf("   TOLVACFGDIR is unset or empty: ");
    else
        printf("   TOLVACFGDIR=%s: ", dir);
    char ini[QLN_PATH];
    if (!config_file_path(ini, sizeof ini)) {
        printf("the path is too long\n");
        return;
    }
    FILE *f = open_input(ini);
    printf("%s %s\n", ini, f != nullptr ? "found" : "not found");
    if (f != nullptr)
        fclose(f);
}

// Copies argument `index` into a field; false, after a message, when it
// does not fit or holds a control character (as a configured directory
// may not: the names become paths and console lines).
bool store_text_argument(int index, const char *arg, char *field, size_t size)
{
    const std::string fault = control_character_fault(arg);
    if (!fault.empty()) {
        printf(" pb: argument %d %s: %s\n", index, fault.c_str(), printable_text(arg).c_str());
        return false;
    }
    if (copy_text(field, size, arg))
        return true;
    printf(" pb: argument %d is too long (at most %d characters): %s\n", index,
           static_cast<int>(size) - 1, printable_text(arg).c_str());
    return false;
}

// A finite number, within [-limit, limit] when limit is not 0: the whole
// argument, decimal ("0x1A", "25km" and nan are none).
bool scan_number(int index, const char *what, const char *arg, double *value, double limit = 0.0)
{
    double v = 0.0;
    if (whole_double(arg, &v) && (limit == 0.0 || std::fabs(v) <= limit)) {
        *value = v;
        return true;
    }
    printf(" pb to read %s (argument %d): %s\n", what, index, arg);
    return false;
}

// The n parts of text between separators sep; false unless there are n.
bool split_argument(const char *text, char sep, std::string *parts, int n)
{
    int k = 0;
    for (const char *p = text;; p++) {
        if (*p != sep && *p != '\0')
            continue;
        if (k == n)
            return false;
        parts[k++].assign(text, static_cast<size_t>(p - text));
        if (*p == '\0')
            return k == n;
        text = p + 1;
    }
}

// Day, month and year, each a whole decimal integer within 32 bits.
bool scan_origin_date(const char *arg, mm_config *cfg)
{
    int32_t day = 0, month = 0, year = 0;
    int days_in_month[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::string part[3];
    const bool scanned = split_argument(arg, '/', part, 3) && whole_int32(part[0], &day)
                         && whole_int32(part[1], &month) && whole_int32(part[2], &year);
    // The 29th of February exists in the leap years of the Gregorian rule.
    if ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)
        days_in_month[2] = 29;
    if (scanned && year >= 1970 && year <= 9999 && month >= 1 && month <= 12 && day >= 1
        && day <= days_in_month[month]) {
        cfg->origin_day = static_cast<int16_t>(day);
        cfg->origin_month = static_cast<int16_t>(month);
        cfg->origin_year = static_cast<int16_t>(year);
        return true;
    }
    printf(" pb to read origin date dd/mm/yyyy (argument 3): %s\n", arg);
    return false;
}

// Hour and minute whole decimal integers, the seconds a decimal number.
bool scan_origin_time(const char *arg, mm_config *cfg)
{
    int32_t hour = 0, minute = 0;
    double second = 0.0;
    std::string part[3];
    if (split_argument(arg, ':', part, 3) && whole_int32(part[0], &hour)
        && whole_int32(part[1], &minute) && whole_double(part[2], &second) && hour >= 0
        && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0.0 && second < 61.0) {
        cfg->origin_hour = static_cast<int16_t>(hour);
        cfg->origin_minute = static_cast<int16_t>(minute);
        cfg->origin_second = second;
        return true;
    }
    printf(" pb to read origin time hh:mm:ss (argument 4): %s\n", arg);
    return false;
}

// Joins dir and name into field; false, after a message, when too long.
bool form_path(char *field, size_t size, const char *dir, const char *name)
{
    if (join_path(field, size, dir, name))
        return true;
    printf(" pb: path too long: %s/%s\n", printable_text(dir).c_str(), printable_text(name).c_str());
    return false;
}

// Creates a directory of the run (none for an empty name); a missing parent
// ends the run here rather than at the first file written into it.
void create_directory(CDirList *dirs, const char *path)
{
    if (path[0] != '\0' && !dirs->my_mkdir(path))
        qln_fatal(" pb to create the directory %s\n", printable_text(path).c_str());
}

} // namespace

bool config_file_path(char *dst, size_t size)
{
    const char *dir = env_value("TOLVACFGDIR");
    const char *name = "KORMA_" KORMA_VERSION ".ini";
    if (dir == nullptr)
        return copy_text(dst, size, name);
    return join_path(dst, size, dir, name);
}

bool store_arguments(char **argv, mm_config *cfg)
{
    if (!store_text_argument(1, argv[1], cfg->format, sizeof cfg->format))
        return false;
    printf("Format: %s\n", printable_text(cfg->format).c_str());
    char *data_dir = nullptr;
    if (strcmp(cfg->format, "SAC_ASCII") == 0)
        data_dir = cfg->sac_ascii_dir;
    else if (strcmp(cfg->format, "SAC_BIN") == 0)
        data_dir = cfg->sac_bin_dir;
    else if (strcmp(cfg->format, "DURAX") == 0)
        data_dir = cfg->durax_dir;
    if (data_dir != nullptr && !store_text_argument(2, argv[2], data_dir, QLN_PATH))
        return false;
    if (!store_text_argument(8, argv[8], cfg->sSelect, sizeof cfg->sSelect)
        || !store_text_argument(9, argv[9], cfg->sRegion, sizeof cfg->sRegion))
        return false;
    printf("sSelect: %s\n", printable_text(cfg->sSelect).c_str());
    printf("sRegion: %s\n", printable_text(cfg->sRegion).c_str());
    if (!scan_origin_date(argv[3], cfg) || !scan_origin_time(argv[4], cfg)
        || !scan_number(5, "latitude", argv[5], &cfg->epi_lat, 90.0)
        || !scan_number(6, "longitude", argv[6], &cfg->epi_lon, 720.0)
        || !scan_number(7, "depth", argv[7], &cfg->depth_km))
        return false;
    if (cfg->depth_km < 0.0) {
        printf(" pb: depth (argument 7) is negative: %s\n", argv[7]);
        return false;
    }
    // Every path and table works from one longitude for one place.
    cfg->epi_lon = CUtil().normal_longitude(cfg->epi_lon);
    cfg->origin_jday = static_cast<int16_t>(
        julian_day(cfg->origin_day, cfg->origin_month, cfg->origin_year));
    return true;
}

bool form_run_paths(mm_config *cfg)
{
    char event_dir[QLN_PATH];
    const int n = snprintf(event_dir, sizeof event_dir, "%s%cRES_%d_%02d_%02d_%02d_%02d_%s",
                           cfg->result_dir, '/', cfg->origin_year, cfg->origin_month,
                           cfg->origin_day, cfg->origin_hour, cfg->origin_minute, cfg->sRegion);
    if (n < 0 || static_cast<size_t>(n) >= sizeof event_dir) {
        printf(" pb: path too long: %s/RES_..._%s\n", printable_text(cfg->result_dir).c_str(),
               printable_text(cfg->sRegion).c_str());
        return false;
    }
    copy_text(cfg->result_dir, sizeof cfg->result_dir, event_dir);
    const struct {
        char *field;
        const char *dir;
        const char *name;
    } paths[] = {
        {cfg->run_log, cfg->log_dir, "run.log"},
        {cfg->debug_log, cfg->log_dir, "debug.log"},
        {cfg->mm_r_result, cfg->result_dir, "Mm_R_result.txt"},
        {cfg->mm_l_result, cfg->result_dir, "Mm_L_result.txt"},
        {cfg->mm_r_all_res, cfg->result_dir, "Mm_R_all_res.txt"},
        {cfg->mm_l_all_res, cfg->result_dir, "Mm_L_all_res.txt"},
        {cfg->mm_r_vs_period, cfg->result_dir, "Mm_R_vs_period.txt"},
        {cfg->mm_l_vs_period, cfg->result_dir, "Mm_L_vs_period.txt"},
        {cfg->mm_r_vs_azim, cfg->result_dir, "Mm_R_vs_azim.txt"},
        {cfg->mm_l_vs_azim, cfg->result_dir, "Mm_L_vs_azim.txt"},
        {cfg->res_r_linear_fit, cfg->result_dir, "Res_R_linear_fit.txt"},
        {cfg->res_l_linear_fit, cfg->result_dir, "Res_L_linear_fit.txt"},
    };
    for (const auto &p : paths)
        if (!form_path(p.field, QLN_PATH, p.dir, p.name))
            return false;
    // ALLPARAM.LOG is the longest name the result directory receives.
    char allparam[QLN_PATH];
    return form_path(allparam, sizeof allparam, cfg->result_dir, "ALLPARAM.LOG");
}

int korma_main(int argc, char **argv)
{
    std::unique_ptr<mm_config> cfg(new mm_config());
    CMmProcess process;
    CDirList dirs;

    if (help_requested(argc, argv)) {
        print_help();
        exit(0);
    }
    char ini[QLN_PATH];
    if (!config_file_path(ini, sizeof ini))
        qln_fatal(" pn to open %s/KORMA_%s.ini (path too long)\n", env_value("TOLVACFGDIR"),
                  KORMA_VERSION);
    process.read_config_ini(ini, cfg.get());

    print_banner(argc, argv);
    if (argc != 10) {
        printf(" number of arguments is incorrect\n");
        exit(0);
    }
    printf("Number of arguments is OK\n");
    // Each check prints its own message.
    if (!store_arguments(argv, cfg.get()) || !check_config(cfg.get()))
        qln_fatal("%s", "");
    // Every check that can fail runs before a directory is created or an
    // earlier result removed.
    const int inputs = check_run_inputs(cfg.get());
    if (inputs < 0)
        qln_fatal("%s", "");
    if (inputs == 0)
        exit(0);

    char configured_result_dir[QLN_PATH];
    copy_text(configured_result_dir, sizeof configured_result_dir, cfg->result_dir);
    if (!form_run_paths(cfg.get()))
        qln_fatal("%s", "");
    create_directory(&dirs, configured_result_dir);
    printf("jj day: %d \n", cfg->origin_jday);
    printf("Format: %s\n", printable_text(cfg->format).c_str());

    const char *to_create[] = {cfg->sac_bin_dir, cfg->sac_ascii_dir, cfg->r_l_dir,     cfg->spe_dir,
                               cfg->log_dir,     cfg->log_for_resp,  cfg->result_dir};
    for (const char *d : to_create)
        create_directory(&dirs, d);

    // A second run writing into any of the run's directories (the same
    // event, or a shared LOG_DIR, SPE_DIR...) waits for this one to end.
    // Holding them, the run first settles what killed runs left there.
    const bool conversion = strcmp(cfg->format, "SAC_BIN") == 0;
    // The event's tables and logs are written in staging directories and
    // replace the earlier ones only when the run completes; the directories
    // that receive them are opened once.
    run_staging staging;
    if (!staging.open_homes(*cfg))
        qln_fatal("%s", "");
    dir_locks locks;
    lock_and_settle(&locks,
                    {cfg->result_dir, cfg->log_dir, cfg->spe_dir, cfg->r_l_dir, cfg->log_for_resp,
                     conversion ? cfg->sac_bin_dir : ""},
                    staging.homes());
    if (!staging.begin(cfg.get()))
        qln_fatal("%s", "");
    // From here on each log is opened once and each line written to it at
    // once; the model and grid files are read once.
    log_keep_open(true);
    {
        korma_tables_kept scope;
        if (conversion) {
            std::unique_ptr<CSacFile> converter(new CSacFile());
            converter->convert_sac_bin_dir(cfg.get());
        }
        process.process_stations(cfg.get());
    }
    log_keep_open(false);
    if (!staging.commit())
        qln_fatal("%s", "");
    const mm_config &done = staging.final_config();
    printf("\n\nALL RESULTS are written in %s\n", printable_text(done.log_dir).c_str());
    printf(" result tables are in %s\n", printable_text(done.result_dir).c_str());
    printf(" End of program \n");
    show_file(done.mm_r_result);
    return 1;
}

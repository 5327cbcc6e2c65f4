/*
 * Checks write_sac_file against whole files written in a temporary directory. It covers a
 * byte-exact header and sample layout for a 12-sample window, and a two-digit year, an empty
 * location and the line breaks after ten samples. It also checks that the run ends when a name
 * code holds "/" or "..", or when the directory does not exist.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CSacFile.h"
#include "run_program.h"
#include "sac_files.h"
#include "test_temp_dir.h"
#include "text_lines.h"

namespace {

// A fixed window of 12 samples at station KONO, component Z, location 00, on day 49 of 2009 at
// 21:55:03.250; each test edits its own copy.
station_record window_record()
{
    station_record w{};
    w.year = 2009;
    w.jday = 49;
    w.month = 2;
    w.day = 18;
    w.hour = 21;
    w.minute = 55;
    w.second = 3;
    w.msec = 250;
    w.delta = 1.0;
    w.scale[0] = 2.5e8;
    w.stla = -21.2;
    w.stlo = -175.2;
    w.stel = 40.0;
    w.npts = 12;
    strcpy(w.comp[0], "Z");
    strcpy(w.station, "KONO");
    strcpy(w.location, "00");
    return w;
}

// Header lines holding only the undefined value -12345: five fields for lines up to 23, three for
// the lines after.
const std::string U5 = "-12345\t\t-12345\t\t-12345\t\t-12345\t\t-12345\n";
const std::string U3 = "-12345\t\t-12345\t\t-12345\n";

TEST(WriteSacFile, WindowFileByteExact)
{
    TempDir dir;
    station_record w = window_record();
    const std::vector<double> x = ramp(1.0, 12);
    CSacFile sac;
    sac.write_sac_file("RAYL", dir.path().c_str(), &w, x.data());
    const std::string text = read_file(dir.file("RAYL_2009_02_18.KONO.2155_Z_00.SAC"));
    const std::string expected =
        "1.000\t\t-12345\t\t-12345\t\t2.5000E+08\t\t-12345\n" + repeat(U5, 5)
        + "-12345\t\t-21.2000\t\t-175.2000\t\t+040.0\t\t-12345\n" + repeat(U5, 7)
        + "2009\t\t049\t\t21\t\t55\t\t03\n"
        + "+250\t\t-12345\t\t-12345\t\t-12345\t\t00012\n" + repeat(U5, 6)
        + "KONO\t\t-12345\n" + repeat(U3, 5) + "-12345\t\t-12345\t\tZ\n" + U3
        + "   1.000000E+00    2.000000E+00    3.000000E+00    4.000000E+00    5.000000E+00 \n"
          "   6.000000E+00    7.000000E+00    8.000000E+00    9.000000E+00    1.000000E+01 \n"
          "   1.100000E+01    1.200000E+01 \n";
    EXPECT_EQ(text, expected);
}

TEST(WriteSacFile, SampleLinesYearsAndEmptyLocation)
{
    TempDir dir;
    CSacFile sac;
    station_record w = window_record();
    w.npts = 10;
    w.year = 95;
    w.location[0] = '\0';
    strcpy(w.comp[0], "T");
    const std::vector<double> x(10, -0.5);
    sac.write_sac_file("LOV", dir.path().c_str(), &w, x.data());
    // The name keeps the year as given; the header has 1995.
    const std::string text = read_file(dir.file("LOV_0095_02_18.KONO.2155_T_.SAC"));
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("\n1995\t\t049\t\t21\t\t55\t\t03\n"), std::string::npos);
    EXPECT_EQ(w.year, 1995);
    const std::string five = "  -5.000000E-01   -5.000000E-01   -5.000000E-01   -5.000000E-01   -5.000000E-01 \n";
    const size_t data = text.find("\t\tT\n") + 4 + U3.size();
    // Ten samples fill exactly two lines, so the closing newline adds an empty line.
    EXPECT_EQ(text.substr(data), five + five + "\n");
}

TEST(WriteSacFile, NameThatCannotBeCreatedEndsTheRun)
{
    TempDir dir;
    CSacFile sac;
    const double x[12] = {};
    const struct {
        const char *what;
        void (*edit)(station_record &);
    } cases[] = {
        {"station holding /", [](station_record &w) { strcpy(w.station, "../../x"); }},
        {"location holding /", [](station_record &w) { strcpy(w.location, "a/b"); }},
        {"component ..", [](station_record &w) { strcpy(w.comp[0], ".."); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        station_record w = window_record();
        c.edit(w);
        // Each rejected name ends the run with status 255 and a message naming the path; no file
        // is opened for it.
        EXPECT_EXIT(on_stderr([&] { sac.write_sac_file("NOISE_Z", dir.path().c_str(), &w, x); }),
                    testing::ExitedWithCode(255),
                    "^pb to write .*NOISE_Z_2009_02_18.* in write_sac_file: a name code holds a "
                    "\"/\" or the path is too long\n$");
    }
    station_record w = window_record();
    // A valid name in a missing directory fails at the open instead, and the message carries the
    // open error.
    EXPECT_EXIT(on_stderr([&] { sac.write_sac_file("RAYL", "/nonexistent_dir", &w, x); }),
                testing::ExitedWithCode(255),
                "^pb to write /nonexistent_dir/RAYL_2009_02_18.KONO.2155_Z_00.SAC in write_sac_file: "
                "No such file or directory\n$");
}

} // namespace

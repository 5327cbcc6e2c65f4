/*
 * Checks CUtil's helpers and CDirList's path routines with gtest: seismic component letters,
 * great-circle distance and azimuth, longitude normalisation, epoch-second dates, bounded log
 * lines, station lists and coordinates, extrema, and small text copies. Tests that touch files
 * make them in a TempDir and read them back with read_file. Routines that end the process on a bad
 * file or a stop are run under EXPECT_EXIT, with on_stderr exposing their message to an anchored
 * pattern.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CDirList.h"
#include "CUtil.h"
#include "run_program.h"
#include "test_temp_dir.h"

namespace {

const double pi = 4.0 * atan(1.0);

TEST(CUtil, ComponentLetterIsTheFirstOfZNE)
{
    CUtil u;
    const struct {
        const char *name;
        char letter;
    } cases[] = {{"Z", 'Z'}, {"BHN", 'N'}, {"E2", 'E'}, {"NZ", 'N'}, {"12", 'X'}, {"", 'X'}};
    for (const auto &c : cases)
        EXPECT_EQ(u.component_letter(c.name), c.letter) << c.name;
}

TEST(CUtil, DistAzimuthOnTheEquatorAndAtThePole)
{
    CUtil u;
    double d = -1.0;
    // Going east along the equator from longitude 0 to 10 gives azimuth 90 and a distance of 10
    // degrees; d starts at -1 so the test proves it was written.
    EXPECT_NEAR(u.dist_azimuth(&d, 0, 0, 0, 10), 90.0, 1e-12);
    EXPECT_NEAR(d, 10.0, 1e-12);
    EXPECT_NEAR(u.dist_azimuth(&d, 0, 10, 0, 0), 270.0, 1e-12);
    // Coincident points must give exactly 0 for both the azimuth and the distance, not merely
    // something near zero.
    EXPECT_EQ(u.dist_azimuth(&d, 0, 0, 0, 0), 0.0);
    EXPECT_EQ(d, 0.0);
    // Longitude -10 is longitude 350.
    double d1, d2;
    EXPECT_DOUBLE_EQ(u.dist_azimuth(&d1, 5, -10, -30, 40), u.dist_azimuth(&d2, 5, 350, -30, 40));
    EXPECT_DOUBLE_EQ(d1, d2);
    // Towards the north pole: azimuth 0, a quarter circle.
    EXPECT_EQ(u.dist_azimuth(&d, 0, 0, 90, 0), 0.0);
    EXPECT_NEAR(d, 90.0, 1e-12);
}

// Checked against the textbook spherical formulas on geocentric latitudes
// tan(lat') = K tan(lat), written here independently of the routine.
TEST(CUtil, DistAzimuthAgreesWithTheSphericalFormulas)
{
    CUtil u;
    const double K = 0.9999886632883266;
    const double pts[][4] = {{45, 0, 45, 90}, {-27.41, -176.42, 36.5, 138.2}, {10, 20, -60, 170}};
    for (const auto &p : pts) {
        // Geographic latitudes are turned into geocentric ones with the factor K from the formula
        // above, before the plain spherical law of cosines is applied.
        const double f1 = atan(K * tan(p[0] * pi / 180)), f2 = atan(K * tan(p[2] * pi / 180));
        const double dl = (p[3] - p[1]) * pi / 180;
        const double dist = acos(sin(f1) * sin(f2) + cos(f1) * cos(f2) * cos(dl)) * 180 / pi;
        double az = atan2(sin(dl) * cos(f2), cos(f1) * sin(f2) - sin(f1) * cos(f2) * cos(dl));
        // atan2 yields (-180, 180]; adding 360 and taking fmod maps this onto [0, 360), the range
        // the routine returns.
        az = fmod(az * 180 / pi + 360.0, 360.0);
        double d;
        EXPECT_NEAR(u.dist_azimuth(&d, p[0], p[1], p[2], p[3]), az, 1e-9);
        EXPECT_NEAR(d, dist, 1e-9);
    }
}

// Coincident points off the equator and antipodal points: no NaN.
TEST(CUtil, DistAzimuthDegenerateGeometryGivesAzimuthZero)
{
    CUtil u;
    double d = -1.0;
    EXPECT_EQ(u.dist_azimuth(&d, 45.3, 12.7, 45.3, 12.7), 0.0);
    EXPECT_EQ(d, 0.0);
    // For antipodal points on the equator the direction is undefined; the routine must still give
    // 0 rather than NaN, with a distance of 180.
    const double az = u.dist_azimuth(&d, 0, 0, 0, 180);
    EXPECT_EQ(az, 0.0);
    EXPECT_NEAR(d, 180.0, 1e-12);
}

// One place, one double: a longitude in [-180, 180) stays as it is, one
// beyond is turned into that range, and every name of -174.8 gives its
// double bit for bit.
TEST(CUtil, NormalLongitude)
{
    CUtil u;
    const struct {
        double lon, want;
    } cases[] = {
        {-174.8, -174.8}, {185.2, -174.8},   {-534.8, -174.8}, {545.2, -174.8},
        {180.0, -180.0},  {-180.0, -180.0},  {540.0, -180.0},  {-540.0, -180.0},
        {720.0, 0.0},     {-720.0, 0.0},     {359.999, -0.001}, {12.3456789012345, 12.3456789012345},
        {-0.0, 0.0},      {179.99999999999997, 179.99999999999997},
    };
    // Each case is checked three ways: value, sign bit and range. For example, 185.2 - 360 must
    // give exactly the double -174.8, and -0.0 must come back as +0.0.
    for (const auto &c : cases) {
        const double got = u.normal_longitude(c.lon);
        EXPECT_EQ(got, c.want) << c.lon;
        EXPECT_EQ(std::signbit(got), std::signbit(c.want)) << c.lon; // -0 prints as -0
        EXPECT_TRUE(got >= -180.0 && got < 180.0) << c.lon;
    }
}

TEST(CUtil, DatesAndEpochSeconds)
{
    CUtil u;
    EXPECT_EQ(u.date_to_sec70(1970, 1, 1, 0, 0, 0.0), 0.0);
    // 2000 is a leap year, so 1 January to 1 March spans 31 + 29 = 60 days.
    EXPECT_EQ(u.date_to_sec70(2000, 3, 1, 0, 0, 0.0) - u.date_to_sec70(2000, 1, 1, 0, 0, 0.0),
              60 * 86400.0);
    // 10 February 2000: 10957 days after 1970 plus 40 (no leap day yet).
    EXPECT_EQ(u.date_to_sec70(2000, 2, 10, 0, 0, 0.0), (10957 + 40) * 86400.0);
    // One day plus 1 h 1 min 1.5 s is 86400 + 3661.5 seconds.
    EXPECT_EQ(u.date_to_sec70(1970, 1, 2, 1, 1, 1.5), 86400.0 + 3661.5);

    // 86400.25 s is 2 January 1970 at 00:00:00.25. jday counts the days of the year from 1, and
    // the quarter second shows up both as msec 250 and as fsec.
    const date_record r = u.sec70_to_date(86400.25);
    EXPECT_EQ(r.jday, 2);
    EXPECT_EQ(r.day, 2);
    EXPECT_EQ(r.month, 1);
    EXPECT_EQ(r.year, 1970);
    EXPECT_EQ(r.hour + r.minute + r.second, 0);
    EXPECT_EQ(r.msec, 250);
    EXPECT_EQ(r.fsec, 0.25);
    // Round trip through the example origin.
    const date_record e = u.sec70_to_date(u.date_to_sec70(2009, 2, 18, 21, 53, 45.5));
    EXPECT_EQ(e.jday, 49);
    EXPECT_EQ(e.hour * 10000 + e.minute * 100 + e.second, 215345);
    EXPECT_EQ(e.msec, 500);
}

TEST(CUtil, SplitSecondsBreaksADurationDown)
{
    CUtil u;
    // 90061.5 s splits into 1 whole day, 1 h, 1 min and 1.5 s. Here jday counts whole days from 0,
    // and fsec keeps the seconds together with their fraction.
    const date_record r = u.split_seconds(86400 + 3600 + 60 + 1.5);
    EXPECT_EQ(r.jday, 1);
    EXPECT_EQ(r.hour, 1);
    EXPECT_EQ(r.minute, 1);
    EXPECT_EQ(r.second, 1);
    EXPECT_EQ(r.msec, 500);
    EXPECT_EQ(r.fsec, 1.5);
}

TEST(CUtil, LogLineAppendsBoundedLines)
{
    TempDir dir;
    CUtil u;
    const std::string log = dir.file("run.log");
    // 398 letters plus the newline make a 399-character line, which is written whole.
    const std::string l399(398, 'a');
    u.log_line(log.c_str(), "%s\n", l399.c_str());
    u.log_line(log.c_str(), "x=%d\n", 7);
    EXPECT_EQ(read_file(log), l399 + "\nx=7\n");
    // A longer line is cut at 399 characters.
    const std::string l500(500, 'b');
    u.log_line(log.c_str(), "%s\n", l500.c_str());
    // The 500-letter line keeps only its first 399 characters, so its newline is lost too.
    EXPECT_EQ(read_file(log), l399 + "\nx=7\n" + std::string(399, 'b'));
}

TEST(CUtil, LogLineToAnUnopenableFileExits)
{
    CUtil u;
    // A file that cannot be opened ends the process with code 255, after printing the path and the
    // system's reason.
    EXPECT_EXIT(on_stderr([&] { u.log_line("/nonexistent_dir/run.log", "x\n"); }),
                testing::ExitedWithCode(255), "^ pb to open :/nonexistent_dir/run.log: No such file or directory\n$");
}

TEST(CUtil, StationInListComparesWholeWords)
{
    TempDir dir;
    CUtil u;
    const std::string bad = dir.file("bad.txt");
    // Words are separated by spaces, a tab and a CRLF ending. Matching is exact and
    // case-sensitive.
    ASSERT_TRUE(write_file(bad, "KONO ANMO\n\tLONGSTATIONNAME\r\n"));
    EXPECT_TRUE(u.station_in_list("ANMO", bad.c_str()));
    EXPECT_TRUE(u.station_in_list("KONO", bad.c_str()));
    EXPECT_FALSE(u.station_in_list("anmo", bad.c_str()));
    EXPECT_FALSE(u.station_in_list("ANM", bad.c_str()));
    EXPECT_TRUE(u.station_in_list("LONGSTATIONNAME", bad.c_str()));
    // Not the 7-character head nor the tail of the long word.
    EXPECT_FALSE(u.station_in_list("LONGSTA", bad.c_str()));
    EXPECT_FALSE(u.station_in_list("TIONNAME", bad.c_str()));
    const std::string empty = dir.file("empty.txt");
    ASSERT_TRUE(write_file(empty, ""));
    // An empty list holds no station. A missing list, by contrast, ends the process.
    EXPECT_FALSE(u.station_in_list("ANMO", empty.c_str()));
    EXPECT_EXIT(on_stderr([&] { u.station_in_list("ANMO", dir.file("none").c_str()); }),
                testing::ExitedWithCode(255), "^pb to open :.*/none: No such file or directory\n$");
}

TEST(CUtil, StopWithMessageEndsAtEndOfInput)
{
    CUtil u;
    // Code -1 is seen as exit status 255, and the message is printed alone on its line. With code
    // 3 the status passes through unchanged; the empty pattern leaves stderr unchecked.
    EXPECT_EXIT(on_stderr([&] { u.stop_with_message("cal_mm_stat", -1); }),
                testing::ExitedWithCode(255), "^cal_mm_stat\n$");
    EXPECT_EXIT(on_stderr([&] { u.stop_with_message("done", 3); }), testing::ExitedWithCode(3),
                "");
}

TEST(CUtil, ExtremaTakeTheLastIndexAndReadNothingOfAnEmptyRange)
{
    CUtil u;
    // 7 sits at indices 1 and 2, and the later index is reported. The range is half-open: (0, 4)
    // covers indices 0 to 3, and (1, 2) covers index 1 only.
    const double a[] = {3, 7, 7, 1};
    int i = -1;
    EXPECT_EQ(u.max_with_index(0, 4, &i, a), 7.0);
    EXPECT_EQ(i, 2);
    const double b[] = {1, 3, 1};
    EXPECT_EQ(u.min_with_index(0, 3, &i, b), 1.0);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(u.max_with_index(1, 2, &i, a), 7.0);
    EXPECT_EQ(i, 1);
    // Empty range: index untouched, nothing read (an empty array is fine).
    i = 42;
    EXPECT_EQ(u.max_with_index(0, 0, &i, nullptr), 0.0);
    // A range with from greater than to is empty as well: the result is 0 and the index is left as
    // it was.
    EXPECT_EQ(u.min_with_index(3, 2, &i, nullptr), 0.0);
    EXPECT_EQ(i, 42);
}

TEST(CUtil, TextCopiesAndCharPairs)
{
    CUtil u;
    char dst[16];
    // Filling with '#' first makes visible whether copy_chars writes a terminator right after the
    // n characters.
    memset(dst, '#', sizeof dst);
    u.copy_chars(dst, "00 x", 2);
    EXPECT_STREQ(dst, "00");
    u.copy_chars(dst, " 1", 2);
    EXPECT_STREQ(dst, " 1");
    // Only spaces are dropped; the tab is kept.
    u.copy_no_blanks(dst, " K O\tNO  ");
    EXPECT_STREQ(dst, "KO\tNO");
    u.copy_no_blanks(dst, "   ");
    EXPECT_STREQ(dst, "");
    // The result is the 1-based position of the pair's first character, and 0 when the pair is
    // absent. The reversed order "ba" does not match.
    EXPECT_EQ(u.find_char_pair("ab", "xxab"), 3);
    EXPECT_EQ(u.find_char_pair("ab", "ab"), 1);
    EXPECT_EQ(u.find_char_pair("ab", "a"), 0);
    EXPECT_EQ(u.find_char_pair("ab", "ba"), 0);
}

TEST(CUtil, ClearFileListZeroesEveryRow)
{
    CUtil u;
    CDirList list;
    // Every byte of every row starts as 'x', so any row left uncleared would show.
    memset(list.names, 'x', sizeof(char[KORMA_MAX_FILES][QLN_PATH]));
    u.clear_file_list(&list);
    for (int i = 0; i < KORMA_MAX_FILES; i++)
        for (int j = 0; j < QLN_PATH; j++)
            ASSERT_EQ(list.names[i][j], '\0');
}

TEST(CDirList, PathRoutines)
{
    CDirList list;
    const struct {
        const char *path;
        int name_at;
        const char *dir;
    } cases[] = {{"a/b/c.sac", 4, "a/b/"}, {"c.sac", 0, ""},      {"dir/", 4, "dir/"},
                 {"/data/x.sac", 6, "/data/"}, {"/x", 1, "/"}, {"a\\b", 0, ""}};
    for (const auto &c : cases) {
        char dir[32];
        EXPECT_EQ(list.get_name(c.path), c.name_at) << c.path;
        list.get_path(dir, c.path);
        EXPECT_STREQ(dir, c.dir) << c.path;
    }
}

TEST(CUtil, StationCoordinatesByTheFirstFourCharacters)
{
    TempDir dir;
    CUtil u;
    const std::string f = dir.file("coords.txt");
    // The line is chosen by its first four characters, so "KONOX" answers for KONO.
    ASSERT_TRUE(write_file(f, "ANMO 34.95 -106.46 1850\nKONOX 59.65 9.60 216\n"));
    double lat = 0, lon = 0, el = 0;
    u.read_station_coords(f.c_str(), "KONO", &lat, &lon, &el);
    EXPECT_EQ(lat, 59.65);
    EXPECT_EQ(lon, 9.60);
    EXPECT_EQ(el, 216.0);
    // An unknown station ends the process with code 255 and a message naming it.
    EXPECT_EXIT(on_stderr([&] { u.read_station_coords(f.c_str(), "XXXX", &lat, &lon, &el); }),
                testing::ExitedWithCode(255), "^ station non existante XXXX 2\n$");
}

} // namespace

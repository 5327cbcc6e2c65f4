#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CTpropag.h"
#include "exit_output.h"
#include "korma_model.h"
#include "model_files.h"
#include "test_temp_dir.h"

namespace {

// Neighbouring blocks (also diagonal ones) never share a code.
int mixed(int r, int c)
{
    return (3 * r + c) % 10;
}

const Grid UBO = {18, 36, 10.0, mixed};
const Grid ZEL = {36, 72, 5.0, mixed};

struct Segment {
    int code;
    double len;
};

// Cobloc2 over a grid file written for the call; the segments up to the
// first zero length. code and dbloc start as `fill` and 0.
std::vector<Segment> trace(const Grid &g, double lat, double lon, double az, double dist,
                           int fill = 0, std::vector<double> *all = nullptr, bool blanks = false)
{
    TempDir dir;
    const std::string grid = dir.file("mod_cro.test");
    EXPECT_TRUE(write_file(grid, g.text(blanks)));
    std::vector<int32_t> code(KORMA_PATH_ROOM, fill);
    std::vector<double> dbloc(KORMA_PATH_ROOM, 0.0);
    CTpropag T;
    T.Cobloc2(lat, lon, -1.0, -2.0, az, dist, code.data(), dbloc.data(), grid.c_str(), g.nrow,
              g.ncol, g.R, dir.path().c_str());
    EXPECT_TRUE(file_exists(dir.file("cobloc.log")));
    std::vector<Segment> segs;
    for (int k = 0; k < KORMA_PATH_ROOM && dbloc[k] != 0.0; k++)
        segs.push_back({code[k], dbloc[k]});
    if (all != nullptr)
        *all = dbloc;
    return segs;
}

// Consecutive segments of one code joined into one run.
std::vector<Segment> runs(const std::vector<Segment> &segs)
{
    std::vector<Segment> out;
    for (const Segment &s : segs) {
        if (!out.empty() && out.back().code == s.code)
            out.back().len += s.len;
        else
            out.push_back(s);
    }
    return out;
}

// The same runs found independently: the great circle sampled at the middle
// of steps of at most h degrees, each sample mapped to its block.
std::vector<Segment> sampled_runs(const Grid &g, double lat0, double lon0, double az, double dist,
                                  double h)
{
    const double d = M_PI / 180.0;
    const int n = static_cast<int>(std::ceil(dist / h));
    const double step = dist / n;
    std::vector<Segment> out;
    for (int k = 0; k < n; k++) {
        const double s = (k + 0.5) * step * d;
        const double lat = std::asin(std::sin(lat0 * d) * std::cos(s) +
                                     std::cos(lat0 * d) * std::sin(s) * std::cos(az * d));
        const double lon = lon0 * d + std::atan2(std::sin(az * d) * std::sin(s) * std::cos(lat0 * d),
                                                 std::cos(s) - std::sin(lat0 * d) * std::sin(lat));
        double lon_deg = std::fmod(lon / d, 360.0);
        if (lon_deg < 0)
            lon_deg += 360.0;
        int row = static_cast<int>(std::floor((90.0 - lat / d) / g.R));
        int col = static_cast<int>(std::floor(lon_deg / g.R));
        row = std::min(std::max(row, 0), g.nrow - 1);
        col = std::min(std::max(col, 0), g.ncol - 1);
        const int code = g.code(row, col);
        if (!out.empty() && out.back().code == code)
            out.back().len += step;
        else
            out.push_back({code, step});
    }
    return out;
}

double total(const std::vector<Segment> &segs)
{
    double s = 0.0;
    for (const Segment &x : segs)
        s += x.len;
    return s;
}

// Meridian courses: lengths to the parallels, the band below a parallel
// for a southward start on it, the band above for a northward one.
TEST(Cobloc2, MeridianCourses)
{
    const struct {
        double lat, lon, az, dist;
        std::vector<double> lens;
        std::vector<int> rows;
    } cases[] = {
        {43, 12, 180, 25, {3, 10, 10, 2}, {4, 5, 6, 7}},
        {43, 12, 0, 25, {7, 10, 8}, {4, 3, 2}},
        {-85, 12, 180, 3, {3}, {17}},
        {-43, 12, 0, 30, {3, 10, 10, 7}, {13, 12, 11, 10}},
        {40, 12, 180, 15, {10, 5}, {5, 6}},
        {40, 12, 0, 15, {10, 5}, {4, 3}},
    };
    for (const auto &c : cases) {
        const std::vector<Segment> segs = trace(UBO, c.lat, c.lon, c.az, c.dist);
        ASSERT_EQ(segs.size(), c.lens.size()) << c.lat << " " << c.az;
        for (size_t k = 0; k < segs.size(); k++) {
            EXPECT_NEAR(segs[k].len, c.lens[k], 1e-12) << c.lat << " " << c.az << " " << k;
            EXPECT_EQ(segs[k].code, mixed(c.rows[k], 1)) << c.lat << " " << c.az << " " << k;
        }
        EXPECT_NEAR(total(segs), c.dist, 1e-12);
    }
}

// Oblique courses against the sampled great circle: the same codes in the
// same order, lengths within the sampling step, sum equal to the distance.
TEST(Cobloc2, ObliqueCoursesFollowTheGreatCircle)
{
    const struct {
        const Grid *g;
        double lat, lon, az, dist;
    } cases[] = {
        {&UBO, 43, 12, 130, 60},   {&UBO, -20, 300, 290, 70}, {&UBO, 10, 350, 60, 50},
        {&UBO, -35, 15, 250, 80},  {&UBO, 5, 355, 90, 20},    {&ZEL, 35, 140, 35, 90},
        {&ZEL, -60, 200, 160, 25}, {&ZEL, 0.5, 100, 85, 150}, {&ZEL, 48, -123, 310, 40},
        {&UBO, 62, 20, 200, 100},  {&ZEL, -12, 250, 95, 45},  {&ZEL, 71, 5, 115, 60},
    };
    const double h = 1e-3;
    for (const auto &c : cases) {
        const std::vector<Segment> segs = trace(*c.g, c.lat, c.lon, c.az, c.dist);
        const std::vector<Segment> got = runs(segs);
        const std::vector<Segment> want = sampled_runs(*c.g, c.lat, c.lon, c.az, c.dist, h);
        const std::string tag = std::to_string(c.lat) + " " + std::to_string(c.lon) + " " +
                                std::to_string(c.az);
        ASSERT_EQ(got.size(), want.size()) << tag;
        for (size_t k = 0; k < got.size(); k++) {
            EXPECT_EQ(got[k].code, want[k].code) << tag << " run " << k;
            EXPECT_NEAR(got[k].len, want[k].len, 2 * h) << tag << " run " << k;
        }
        EXPECT_NEAR(total(segs), c.dist, 1e-12) << tag;
    }
}

// A meridian course over a pole goes on down the opposite meridian, the
// latitude coming back from 90: against the sampled great circle, and
// ending at a pole; from a pole itself, and a hair off a meridian, against
// the blocks the course runs through.
TEST(Cobloc2, MeridianCoursesOverAPole)
{
    const struct {
        const Grid *g;
        double lat, lon, az, dist;
    } cases[] = {
        {&ZEL, 70, 12.3, 0, 60},  {&UBO, -62, 300.5, 180, 75}, {&ZEL, -88, 201, 180, 10},
        {&UBO, 75, 40, 0, 15},    {&UBO, 5, 185, 0, 175},      {&ZEL, -41.5, 77, 180, 140},
    };
    const double h = 1e-3;
    for (const auto &c : cases) {
        const std::string tag = std::to_string(c.lat) + " " + std::to_string(c.lon) + " " +
                                std::to_string(c.az);
        const std::vector<Segment> segs = trace(*c.g, c.lat, c.lon, c.az, c.dist);
        const std::vector<Segment> got = runs(segs);
        const std::vector<Segment> want = sampled_runs(*c.g, c.lat, c.lon, c.az, c.dist, h);
        ASSERT_EQ(got.size(), want.size()) << tag;
        for (size_t k = 0; k < got.size(); k++) {
            EXPECT_EQ(got[k].code, want[k].code) << tag << " run " << k;
            EXPECT_NEAR(got[k].len, want[k].len, 2 * h) << tag << " run " << k;
        }
        EXPECT_NEAR(total(segs), c.dist, 1e-12) << tag;
    }
    // From the north pole "north" is down the opposite meridian; from the
    // south pole "south" likewise.
    const struct {
        double lat, az;
        int rows[3], col;
    } pole[] = {{90, 0, {0, 1, 2}, 38}, {90, 180, {0, 1, 2}, 2}, {-90, 180, {35, 34, 33}, 38}};
    for (const auto &c : pole) {
        SCOPED_TRACE(std::to_string(c.lat) + " " + std::to_string(c.az));
        const std::vector<Segment> segs = trace(ZEL, c.lat, 12.3, c.az, 12);
        ASSERT_EQ(segs.size(), 3u);
        const double lens[] = {5, 5, 2};
        for (size_t k = 0; k < 3; k++) {
            EXPECT_NEAR(segs[k].len, lens[k], 1e-12) << k;
            EXPECT_EQ(segs[k].code, mixed(c.rows[k], c.col)) << k;
        }
    }
    // A course a hair east of meridian 10 comes down a hair west of 190,
    // and the other way round.
    const struct {
        double az;
        int up, down;
    } hair[] = {{2.9238336531206457e-07, 1, 18}, {359.99999988694725, 0, 19}};
    for (const auto &c : hair) {
        SCOPED_TRACE(c.az);
        const std::vector<Segment> segs = trace(UBO, 60, 10, c.az, 50);
        ASSERT_EQ(segs.size(), 5u);
        const int rows[] = {2, 1, 0, 0, 1};
        for (size_t k = 0; k < 5; k++) {
            EXPECT_NEAR(segs[k].len, 10.0, 1e-12) << k;
            EXPECT_EQ(segs[k].code, mixed(rows[k], k < 3 ? c.up : c.down)) << k;
        }
    }
}

// A start exactly on a meridian: westward in the column to its west,
// eastward in the column to its east; across longitude 0 the columns run
// from the last to the first (eastward) and back (westward).
// Fuzz reproducer: a station a hair east or west of the epicentre's
// meridian (here 1e-7 degree, or longitude 360 for an epicentre at 0) gave
// a path of no segment. Such a course is followed along the meridian, the
// column still on the side it leaves to.
TEST(Cobloc2, CoursesAHairOffAMeridian)
{
    const struct {
        double lon, az;
        int col;
    } cases[] = {
        {10, 2.9238336531206457e-07, 1},  // station at longitude 10.0000001
        {10, 359.99999988694725, 0},      // 9.9999999, west of meridian 10
        {0, 359.99999999999994, 35},      // station at longitude 360
        {12, 5e-5, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.az);
        const std::vector<Segment> segs = trace(UBO, -20, c.lon, c.az, 19.999791239748781);
        ASSERT_EQ(segs.size(), 2u);
        EXPECT_NEAR(segs[0].len, 10.0, 1e-12);
        EXPECT_NEAR(total(segs), 19.999791239748781, 1e-12);
        EXPECT_EQ(segs[0].code, mixed(10, c.col)); // band [-20, -10)
        EXPECT_EQ(segs[1].code, mixed(9, c.col));  // band [-10, 0)
    }
}

TEST(Cobloc2, ColumnsAtMeridiansAndAcrossZero)
{
    const int row = 8; // band [0, 10)
    std::vector<Segment> w = trace(UBO, 5, 20, 270, 5);
    ASSERT_GE(w.size(), 1u);
    EXPECT_EQ(w[0].code, mixed(row, 1));
    std::vector<Segment> e = trace(UBO, 5, 20, 90, 5);
    ASSERT_GE(e.size(), 1u);
    EXPECT_EQ(e[0].code, mixed(row, 2));

    e = trace(UBO, 5, 355, 90, 20);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].code, mixed(row, 35));
    EXPECT_EQ(e[1].code, mixed(row, 0));
    EXPECT_EQ(e[2].code, mixed(row, 1));
    w = trace(UBO, 5, 5, 270, 20);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].code, mixed(row, 0));
    EXPECT_EQ(w[1].code, mixed(row, 35));
    EXPECT_EQ(w[2].code, mixed(row, 34));
    // A negative epicentre longitude is the same place.
    const std::vector<Segment> neg = trace(UBO, 5, -5, 90, 20);
    const std::vector<Segment> pos = trace(UBO, 5, 355, 90, 20);
    ASSERT_EQ(neg.size(), pos.size());
    for (size_t k = 0; k < neg.size(); k++) {
        EXPECT_EQ(neg[k].code, pos[k].code);
        EXPECT_NEAR(neg[k].len, pos[k].len, 1e-12);
    }
}

// With one-degree blocks, 99 segments do not cover 120 degrees: the 100th
// takes the remainder and the code of its own block, and nothing beyond it
// is written.
TEST(Cobloc2, HundredthSegmentTakesTheRest)
{
    const Grid one = {180, 360, 1.0, [](int r, int) { return r % 10; }};
    std::vector<double> dbloc;
    const std::vector<Segment> segs = trace(one, 89.5, 30, 180, 120, 7, &dbloc);
    ASSERT_EQ(segs.size(), 100u);
    EXPECT_NEAR(segs[0].len, 0.5, 1e-12);
    EXPECT_EQ(segs[0].code, 0);
    for (int k = 1; k < 99; k++) {
        EXPECT_NEAR(segs[k].len, 1.0, 1e-12) << k;
        EXPECT_EQ(segs[k].code, k % 10) << k;
    }
    // Point 99 lies at -9°: the last segment runs in the band [-10, -9).
    EXPECT_NEAR(segs[99].len, 21.5, 1e-12);
    EXPECT_EQ(segs[99].code, 99 % 10);
    EXPECT_EQ(dbloc[100], 0.0);
    EXPECT_NEAR(total(segs), 120.0, 1e-12);
}

TEST(Cobloc2, GridWithSeparatorsReadsTheSame)
{
    const std::vector<Segment> a = trace(ZEL, 35, 140, 35, 50, 0, nullptr, false);
    const std::vector<Segment> b = trace(ZEL, 35, 140, 35, 50, 0, nullptr, true);
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); k++) {
        EXPECT_EQ(a[k].code, b[k].code);
        EXPECT_EQ(a[k].len, b[k].len);
    }
    // A byte-order mark before the first code is skipped.
    TempDir dir;
    const std::string grid = dir.file("mod_cro.zel");
    ASSERT_TRUE(write_file(grid, "\xEF\xBB\xBF" + ZEL.text()));
    ASSERT_TRUE(write_file(dir.file("plain"), ZEL.text()));
    EXPECT_EQ(CTpropag().read_grid(grid.c_str(), ZEL.nrow, ZEL.ncol),
              CTpropag().read_grid(dir.file("plain").c_str(), ZEL.nrow, ZEL.ncol));
}

TEST(CTpropag, ClampedInverseTrigonometry)
{
    CTpropag T;
    EXPECT_EQ(T.asin_clamped(1.0000001), M_PI / 2);
    EXPECT_EQ(T.asin_clamped(-3.0), -M_PI / 2);
    EXPECT_EQ(T.acos_clamped(1.0000001), 0.0);
    EXPECT_EQ(T.acos_clamped(-1.0), M_PI);
    EXPECT_EQ(T.asin_clamped(0.5), std::asin(0.5));
    EXPECT_EQ(T.acos_clamped(0.5), std::acos(0.5));
}

// Each failure ends the run with status -1 after its message.
TEST(Cobloc2, FileFailures)
{
    TempDir dir;
    std::vector<int32_t> code(KORMA_PATH_ROOM, 0);
    std::vector<double> dbloc(KORMA_PATH_ROOM, 0.0);
    CTpropag T;
    const std::string grid = dir.file("mod_cro.ubo");
    const std::string out = dir.file("out.txt");
    auto run = [&](const std::string &grid_path, const std::string &log_dir) {
        return output_of_exit(out, [&] {
            T.Cobloc2(43, 12, 0, 0, 180, 25, code.data(), dbloc.data(), grid_path.c_str(), 18, 36,
                      10.0, log_dir.c_str());
        });
    };
    EXPECT_EQ(run(grid, dir.path()),
              "\nERROR \xEF\xBF\xBDopening " + grid + ": No such file or directory\n");
    std::string text = UBO.text();
    // Each word is a run of codes: a letter, a sign or a point is none.
    for (const char *bad : {"x", "-", "."}) {
        text = UBO.text();
        text[74] = *bad; // line 3
        ASSERT_TRUE(write_file(grid, text));
        EXPECT_EQ(run(grid, dir.path()), " pb to read " + grid + " line 3: \""
                                             + text.substr(74, 36)
                                             + "\" is not a run of codes 0 to 9\n");
    }
    ASSERT_TRUE(write_file(grid, UBO.text().substr(0, 100)));
    EXPECT_EQ(run(grid, dir.path()), " pb to read " + grid + "\n");
    // A row of 37 codes shifts every row after it: a code is left over.
    text = UBO.text();
    text.insert(0, "1");
    ASSERT_TRUE(write_file(grid, text));
    EXPECT_EQ(run(grid, dir.path()),
              " pb to read " + grid + " line 18: more than the 18 x 36 codes of the grid\n");
    EXPECT_EQ(run(grid, dir.file("none")),
              "ERROR in function Cobloc2\n pb to open  " + dir.file("none")
                  + "/cobloc.log: No such file or directory\n");
}

} // namespace

// While the run keeps its files, each path's log replaces the last one in
// place: the log after every path is what that path alone writes, a longer
// log before a shorter one leaving nothing behind; the grid file is read
// once.
TEST(Cobloc2, KeptLogHoldsTheLastPathOnly)
{
    TempDir alone, kept;
    const std::string grid = kept.file("mod_cro.test");
    ASSERT_TRUE(write_file(grid, UBO.text(false)));
    const auto path_log = [&](const TempDir &dir, double az, double dist) {
        std::vector<int32_t> code(KORMA_PATH_ROOM, 0);
        std::vector<double> dbloc(KORMA_PATH_ROOM, 0.0);
        CTpropag().Cobloc2(5.0, 5.0, -1.0, -2.0, az, dist, code.data(), dbloc.data(),
                           grid.c_str(), UBO.nrow, UBO.ncol, UBO.R, dir.path().c_str());
        return read_file(dir.file("cobloc.log"));
    };
    const double paths[][2] = {{45.0, 120.0}, {90.0, 3.0}, {200.0, 60.0}};
    std::vector<std::string> expected;
    for (const auto &p : paths)
        expected.push_back(path_log(alone, p[0], p[1]));
    ASSERT_GT(expected[0].size(), expected[1].size());
    {
        korma_tables_kept keep;
        for (size_t k = 0; k < expected.size(); k++) {
            EXPECT_EQ(path_log(kept, paths[k][0], paths[k][1]), expected[k]);
            // Read once: the grid's file is no longer needed.
            remove(grid.c_str());
        }
    }
    EXPECT_EQ(read_file(kept.file("cobloc.log")), expected.back());
}

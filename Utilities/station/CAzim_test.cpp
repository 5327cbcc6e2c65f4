#include <gtest/gtest.h>

#include <string>

#include "CAzim.h"
#include "captured_output.h"
#include "test_temp_dir.h"

namespace {

TEST(CAzim, FieldsAndDistance)
{
    CAzim azim;
    EXPECT_EQ(azim.pi, 3.141592653589793);
    EXPECT_NEAR(azim.km_per_deg, 111.20365329081871, 1e-12); // 6371.5 km radius
    double d = 0;
    EXPECT_NEAR(azim.yelt(&d, 0, 0, 0, 90), 90.0, 1e-12);
    EXPECT_NEAR(d, 90.0, 1e-12);
}

TEST(CAzim, LooksStationsUpByTheirFirstFiveCharacters)
{
    TempDir dir;
    const std::string good = dir.file("good.txt");
    // A name of 20 characters is refused, never cut; the second record
    // comes before the first of its five-character family; the last record
    // has no elevation and follows an empty line.
    ASSERT_TRUE(write_file(good, "LONGNAMEOFTWENTYCHAR 1 1 1\nABCDEZZZ 1.5 -2.5 0\n"
                                 "ABCDEFGH 3 4 0\n\nTAIL -7.25 -8 \n"));
    const std::string missing = dir.file("missing.txt");
    const std::string skipped = " station name of more than 19 characters in " + good
                                + ": LONGNAMEOFTWENTYCHAR... skipped\n";
    const struct {
        const std::string *path;
        const char *name;
        bool found;
        double lat, lon;
        std::string out;
    } cases[] = {
        {&good, "ABCDEFGH", true, 1.5, -2.5, skipped},
        {&good, "ABCDEZZZ", true, 1.5, -2.5, skipped},
        {&good, "TAIL", true, -7.25, -8.0, skipped},
        {&good, "LONGN", false, 0, 0, skipped + "Erreur station LONGN non existante\n"},
        {&good, "NOPE", false, 0, 0, skipped + "Erreur station NOPE non existante\n"},
        {&missing, "TAIL", false, 0, 0, "pb to open " + missing + " (No such file or directory)\n"},
    };
    CAzim azim;
    for (const auto &c : cases) {
        double lat = 99, lon = 99;
        bool found = false;
        const std::string out =
            captured([&] { found = azim.ident_sta(c.path->c_str(), c.name, &lat, &lon); });
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(lat, c.found ? c.lat : 99.0) << c.name;
        EXPECT_EQ(lon, c.found ? c.lon : 99.0) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
    }
}

// What the look-up says of line n of the coordinate file at path.
std::string bad_record(const std::string &path, int n, const std::string &record)
{
    return " pb to read " + path + " line " + std::to_string(n) + ": \"" + record
           + "\" is no record \"name latitude longitude\" (latitude -90 to 90, longitude -720 to "
             "720): skipped\n";
}

TEST(CAzim, CoordinateFileIsReadOnceAndSearchedAsFromItsTop)
{
    TempDir dir;
    const std::string path = dir.file("coords.txt");
    // An over-long name between two records, a later record sharing its
    // first five characters with the first, a bad latitude, said once when
    // the file is read, and a record after it.
    ASSERT_TRUE(write_file(path, "AAAAA1 1 1 0\nLONGNAMEOFTWENTYCHAR 9 9 9\nBBBBB 2 2 0\n"
                                 "AAAAA2 3 3 0\nBAD 95 1 0\nCCCCC 4 4 0\n"));
    const std::string skipped = " station name of more than 19 characters in " + path
                                + ": LONGNAMEOFTWENTYCHAR... skipped\n";
    const struct {
        const char *name;
        bool found;
        double lat;
        std::string out;
    } cases[] = {
        // Found before the long name is met.
        {"AAAAAX", true, 1, bad_record(path, 5, "BAD 95 1 0")},
        {"BBBBB", true, 2, skipped},
        {"AAAAA2", true, 1, ""},
        {"CCCCC", true, 4, skipped},
        {"NOPE", false, 0, skipped + "Erreur station NOPE non existante\n"},
        {"BBBBB", true, 2, skipped}, // the file is gone by then
    };
    CAzim azim;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        double lat = 99, lon = 99;
        bool found = false;
        const std::string out =
            captured([&] { found = azim.ident_sta(path.c_str(), c.name, &lat, &lon); });
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(lat, c.found ? c.lat : 99.0);
        EXPECT_EQ(lon, c.found ? c.lat : 99.0);
        EXPECT_EQ(out, c.out);
        if (std::string(c.name) == "NOPE") {
            ASSERT_EQ(remove(path.c_str()), 0);
        }
    }
}

TEST(CAzim, RecordWithoutValidCoordinatesIsSkippedWithItsLine)
{
    TempDir dir;
    const std::string path = dir.file("coords.txt");
    for (const char *first : {"SHORT 10", "NANST nan 3 0", "POLAR 95 3 0", "WORDS a b c",
                              "TURNS 0 -720.5 0", "TAILS 10 20x 0", "COMMA 45,5 7,25 0",
                              "TOUCH -5.30-12.50 0", "AFTER 1.0D+00 2"}) {
        SCOPED_TRACE(first);
        ASSERT_TRUE(write_file(path, "\n" + std::string(first) + "\nAFTER 7 8 9\n"));
        double lat = 99, lon = 99;
        CAzim azim;
        const std::string out = captured(
            [&] { EXPECT_TRUE(azim.ident_sta(path.c_str(), "AFTER", &lat, &lon)); });
        EXPECT_EQ(out, bad_record(path, 2, first));
        EXPECT_EQ(lat, 7.0);
        EXPECT_EQ(lon, 8.0);
    }
}

} // namespace

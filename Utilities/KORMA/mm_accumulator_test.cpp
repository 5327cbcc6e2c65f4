#include <gtest/gtest.h>

#include <memory>

#include "mm_accumulator.h"

namespace {

using acc_ptr = std::unique_ptr<mm_accumulator, void (*)(mm_accumulator *)>;

// Rows take the length of each station's band, cleared on every use; the
// periods grow to the longest band; nothing is read beyond a row.
TEST(MmAccumulator, RowsSizedToTheBand)
{
    acc_ptr acc(alloc_mm_accumulator(0), free_mm_accumulator);
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->nsta, 1);
    EXPECT_EQ(acc->count, 0);
    EXPECT_EQ(acc->nperiods, 0);

    double *row = mm_station_row(acc.get(), 300);
    ASSERT_NE(row, nullptr);
    for (int k = 0; k < 300; k++)
        row[k] = 5.0 + k;
    EXPECT_EQ(acc->Mm_len[0], 300);
    EXPECT_EQ(acc->nperiods, 300);
    EXPECT_EQ(mm_row_value(acc.get(), 0, 299), 304.0);
    EXPECT_EQ(mm_row_value(acc.get(), 0, 300), 0.0);
    EXPECT_EQ(mm_row_value(acc.get(), 1, 0), 0.0);
    EXPECT_EQ(mm_row_value(acc.get(), -1, 0), 0.0);
    EXPECT_EQ(mm_row_value(acc.get(), KORMA_MAX_STATIONS, 0), 0.0);

    // The same row again (a rejected station), shorter, then longer.
    row = mm_station_row(acc.get(), 120);
    EXPECT_EQ(acc->Mm_len[0], 120);
    for (int k = 0; k < 120; k++)
        EXPECT_EQ(row[k], 0.0);
    EXPECT_EQ(mm_row_value(acc.get(), 0, 150), 0.0);
    acc->periods[299] = 7.0;
    row = mm_station_row(acc.get(), 500);
    ASSERT_NE(row, nullptr);
    for (int k = 0; k < 500; k++)
        EXPECT_EQ(row[k], 0.0);
    EXPECT_EQ(acc->nperiods, 500);
    EXPECT_EQ(acc->periods[299], 7.0);
    EXPECT_EQ(acc->periods[499], 0.0);

    EXPECT_EQ(mm_station_row(acc.get(), 0), nullptr);
    acc->count = KORMA_MAX_STATIONS - 1;
    EXPECT_NE(mm_station_row(acc.get(), 10), nullptr);
    acc->count = KORMA_MAX_STATIONS;
    EXPECT_EQ(mm_station_row(acc.get(), 10), nullptr);
    free_mm_accumulator(nullptr);
}

} // namespace

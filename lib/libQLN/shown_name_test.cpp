#include <gtest/gtest.h>

#include "shown_name.h"

// A path in a declared private directory is shown under its final name,
// escaped; any other path as it is, escaped; a forgotten directory as it is.
TEST(ShownName, PrivateDirectoryShownAsItsFinalOne)
{
    show_private_dir_as("ev/.KORMA_stage.AbC123", "ev");
    EXPECT_EQ(shown_name("ev/.KORMA_stage.AbC123/Mm_R_result.txt"), "ev/Mm_R_result.txt");
    EXPECT_EQ(shown_name("ev/.KORMA_stage.AbC1234/x"), "ev/.KORMA_stage.AbC1234/x");
    EXPECT_EQ(shown_name("ev/.KORMA_stage.AbC123"), "ev/.KORMA_stage.AbC123");
    EXPECT_EQ(shown_name("logs/run\x1b.log"), "logs/run\\x1b.log");
    show_private_dir_as("ev/.KORMA_stage.AbC123", "other");
    EXPECT_EQ(shown_name("ev/.KORMA_stage.AbC123/a"), "other/a");
    forget_private_dir("ev/.KORMA_stage.AbC123");
    EXPECT_EQ(shown_name("ev/.KORMA_stage.AbC123/a"), "ev/.KORMA_stage.AbC123/a");
}

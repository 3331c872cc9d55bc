/*
 * Checks only that the test harness builds, links and runs one test.
 */
#include <gtest/gtest.h>
TEST(Harness, Runs) { EXPECT_TRUE(true); }

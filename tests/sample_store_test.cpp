/*
 * Checks the bounds rules of the per-channel sample arrays: reads outside the record, the store or
 * the channel range give 0, and a resize keeps the samples that still fit but zeroes the plot
 * data.
 */
#include "acquisition/sample_store.h"

#include <gtest/gtest.h>

#include "support/reset.h"

using namespace acquisition;

class SampleStoreTest : public StateTest {};

TEST_F(SampleStoreTest, ReadsZeroPastRecordAndBound) {
  ResizeSampleStore(9);  // indexes 0..9
  for (int i = 0; i <= 9; ++i) Volts[1][i] = i + 1;
  NumPoints[1] = 5;
  EXPECT_EQ(SampleAt(Volts, 1, 4), 5);
  EXPECT_EQ(SampleAt(Volts, 1, 5), 0) << "past the record";
  NumPoints[2] = 1000;  // a count larger than the bound
  Volts[2][9] = 7;
  EXPECT_EQ(SampleAt(Volts, 2, 9), 7);
  EXPECT_EQ(SampleAt(Volts, 2, 10), 0) << "past the bound";
  EXPECT_EQ(SampleAt(Volts, 2, 999), 0);
  // With bound 9 ten entries exist, so a count of 1000 is cut to 10.
  EXPECT_EQ(ReadableCount(2), 10);
  EXPECT_EQ(SampleAt(Volts, 1, -1), 0);
  EXPECT_EQ(SampleAt(Volts, 5, 0), 0);
  EXPECT_EQ(SampleAt(Volts, -1, 0), 0);
}

TEST_F(SampleStoreTest, ResizeKeepsWhatFitsAndClearsPlots) {
  ResizeSampleStore(3);
  Volts[1] = {1, 2, 3, 4};
  PlotX[1][2] = 99;
  ResizeSampleStore(5);
  EXPECT_EQ(Volts[1].size(), 6u);
  EXPECT_EQ(Volts[1][3], 4);
  EXPECT_EQ(Volts[1][5], 0);
  EXPECT_EQ(PlotX[1][2], 0);
  // The bound is the last index, not a count: bound 1 leaves two entries.
  ResizeSampleStore(1);
  EXPECT_EQ(Volts[1].size(), 2u);
  EXPECT_EQ(StoreBound(), 1);
}

/*
 * Checks how many of the given spots have a non-zero intensity in each m/z bin, how progress and
 * cancelling behave on the way, and the threshold derived from the number of spots.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/pipeline/countPeaksPerBin.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"
#include "tests/tavri/ms/pipeline/PipelineTestSupport.h"

namespace tavri::ms::pipeline {
namespace {

using tavri::test::RecordingCallback;
using test::peakListProject;

TEST(CountPeaksPerBin, CountsNonZeroBinsAndReportsEvery16Spots) {
  test::TempDir dir;
  const auto storage = peakListProject(dir, 40);
  const auto group = storage->getSpectraGroups();
  RecordingCallback callback;
  std::vector<std::uint64_t> all(40);
  for (std::uint64_t k = 0; k < 40; ++k) all[k] = k;
  // Progress is the percentage of spots before the current position: 16 of 40 gives 40 and 32 of
  // 40 gives 80.
  const auto counts = countPeaksPerBin(*group, SpotList(all), callback);
  ASSERT_TRUE(counts.has_value());
  // Spectra 0, 3, ..., 39: 14 of them.
  EXPECT_EQ(*counts, (std::vector<double>{0, 40, 1, 14}));
  // After the spots at positions 0, 16 and 32.
  EXPECT_EQ(callback.progress_, (std::vector<double>{0, 40, 80}));

  // Neither spot is a multiple of three, so the last bin stays 0. An empty list gives a zero for
  // each bin, not an empty result.
  EXPECT_EQ(*countPeaksPerBin(*group, SpotList{1, 2}, callback), (std::vector<double>{0, 2, 1, 0}));
  EXPECT_EQ(*countPeaksPerBin(*group, SpotList(), callback), (std::vector<double>{0, 0, 0, 0}));

  // Lets the first report pass and cancels at the second, which must yield no counts rather than
  // partial ones.
  RecordingCallback cancelling([](int query) { return query >= 1; });
  EXPECT_FALSE(countPeaksPerBin(*group, SpotList(all), cancelling).has_value());
  EXPECT_EQ(cancelling.progress_, (std::vector<double>{0, 40})) << "stops at the report that cancels";
}

TEST(CountPeaksPerBin, ThresholdIsOnePercentOfTheSpotsAndAtLeastOne) {
  EXPECT_EQ(peakCountThreshold(0), 1.0);
  EXPECT_EQ(peakCountThreshold(50), 1.0);
  // The threshold is not rounded: 250 / 100 stays 2.5.
  EXPECT_EQ(peakCountThreshold(250), 2.5);
  EXPECT_EQ(peakCountThreshold(1000), 10.0);
}

}  // namespace
}  // namespace tavri::ms::pipeline

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/pipeline/countPeaksPerBin.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::pipeline {
namespace {

// A project of peak-list spectra over 4 bins: bin 0 never holds a peak, bin 1 in every
// spectrum, bin 2 holds NaN in spectrum 1, bin 3 a peak in every third spectrum.
std::shared_ptr<IStorage> peakListProject(const test::TempDir& dir, std::uint64_t spectra) {
  std::vector<std::vector<float>> peaks;
  for (std::uint64_t k = 0; k < spectra; ++k) {
    peaks.push_back({0, 5, k == 1 ? std::numeric_limits<float>::quiet_NaN() : 0, k % 3 == 0 ? 2.0F : 0});
  }
  return test::buildProject(dir.file("peaks.tvl"), {100, 101, 102, 103}, peaks);
}

// Records the progress reports and cancels at the given one.
class CountProgress : public NoCallback {
public:
  explicit CountProgress(std::size_t cancelAt = 1000) : cancelAt_(cancelAt) {}
  bool progress(double percent) override {
    progress_.push_back(percent);
    return progress_.size() > cancelAt_;
  }
  std::vector<double> progress_;

private:
  std::size_t cancelAt_;
};

TEST(CountPeaksPerBin, CountsNonZeroBinsAndReportsEvery16Spots) {
  test::TempDir dir;
  const auto storage = peakListProject(dir, 40);
  const auto group = storage->getSpectraGroups();
  CountProgress callback;
  std::vector<std::uint64_t> all(40);
  for (std::uint64_t k = 0; k < 40; ++k) all[k] = k;
  const auto counts = countPeaksPerBin(*group, SpotList(all), callback);
  ASSERT_TRUE(counts.has_value());
  // Spectra 0, 3, ..., 39: 14 of them.
  EXPECT_EQ(*counts, (std::vector<double>{0, 40, 1, 14}));
  // After the spots at positions 0, 16 and 32.
  EXPECT_EQ(callback.progress_, (std::vector<double>{0, 40, 80}));

  EXPECT_EQ(*countPeaksPerBin(*group, SpotList{1, 2}, callback), (std::vector<double>{0, 2, 1, 0}));
  EXPECT_EQ(*countPeaksPerBin(*group, SpotList(), callback), (std::vector<double>{0, 0, 0, 0}));

  CountProgress cancelling(1);
  EXPECT_FALSE(countPeaksPerBin(*group, SpotList(all), cancelling).has_value());
  EXPECT_EQ(cancelling.progress_, (std::vector<double>{0, 40})) << "stops at the report that cancels";
}

TEST(CountPeaksPerBin, ThresholdIsOnePercentOfTheSpotsAndAtLeastOne) {
  EXPECT_EQ(peakCountThreshold(0), 1.0);
  EXPECT_EQ(peakCountThreshold(50), 1.0);
  EXPECT_EQ(peakCountThreshold(250), 2.5);
  EXPECT_EQ(peakCountThreshold(1000), 10.0);
}

}  // namespace
}  // namespace tavri::ms::pipeline

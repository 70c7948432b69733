/*
 * Tests mean spectra of several regions and the peaks chosen from them, on small projects written
 * to a temporary folder. The pooled form combines the regions' mean spectra and counts a shared
 * spot once for each region that holds it; the common form counts each spot once. Both use a mean
 * spectrum already stored with a region and calculate a missing one. The values are simple enough
 * to work out by hand, and a recording callback shows what was reported and can cancel the
 * calculation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/algorithms/CommonRegionListMeanSpectrum.h"
#include "tavri/ms/algorithms/DeterminePeakIndices.h"
#include "tavri/ms/algorithms/calculateCommonMeanSpectrum.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::algorithms {
namespace {

using tavri::test::RecordingCallback;
using test::toStd;
using Regions = std::vector<std::shared_ptr<AbstractRegion>>;

// Eight spectra over two bins; spectrum k holds (k, 10 - k).
class RegionMeanSpectrum : public testing::Test {
protected:
  // The two bins of a spectrum add up to 10, so they mirror each other: over any set of spots both
  // have the same variance, and their means add up to 10.
  void SetUp() override {
    std::vector<std::vector<float>> spectra;
    for (int k = 0; k < 8; ++k) spectra.push_back({static_cast<float>(k), static_cast<float>(10 - k)});
    storage_ = tavri::test::buildProject(dir_.file("p.tvl"), {100, 101}, spectra);
  }

  std::shared_ptr<Region> region(const std::string& name, const std::vector<std::uint64_t>& spots) {
    return storage_->addRegion(*storage_->getRootRegion(), ObjectName(name), spots, PolygonSet());
  }

  // Stores a mean spectrum for the region by hand (no normalisation).
  void storeMean(const std::shared_ptr<Region>& r, const std::vector<double>& mean, const std::vector<double>& variance,
                 const std::vector<double>& skyline) {
    // ASSERT_NE leaves this helper only, not the test that called it; the test goes on with the
    // failure recorded.
    ASSERT_NE(storage_->addMeanSpectrum(*r, nullptr, mean, variance, skyline, ObjectName("MeanSpectrum"),
                                        r->getSpots()),
              nullptr);
  }

  // Declared before storage_ and therefore destroyed after it, so the project is released before
  // its folder is removed.
  tavri::test::TempDir dir_;
  std::shared_ptr<IStorage> storage_;
};

TEST_F(RegionMeanSpectrum, ListPoolsTheStoredMeanSpectra) {
  const auto three = region("three", {0, 1, 2});
  const auto five = region("five", {3, 4, 5, 6, 7});
  // The stored values deliberately differ from the spectra. The spots 3 to 7 really have the mean
  // 5 in both bins, not 2, so a result of 1.625 shows that the stored mean spectra were used and
  // nothing was calculated anew.
  storeMean(three, {1, 1}, {0, 0}, {1, 1});
  storeMean(five, {2, 2}, {0, 0}, {2, 2});
  const auto pooled = CommonRegionListMeanSpectrum(2, nullptr).calculate({three, five});
  // (3 * 1 + 5 * 2) / 8 and 23 / 7 - 8 / 7 * 1.625².
  EXPECT_DOUBLE_EQ(pooled->getIntensities()(0), 1.625);
  // The variances inside the regions are 0, so what remains is the spread between the two means:
  // 23 / 7 = 3.285714 less 8 / 7 * 2.640625 = 3.017857 leaves 0.267857.
  EXPECT_NEAR(pooled->getVariances()(1), 0.2678571, 1e-7);
  EXPECT_EQ(pooled->getCount(), 8U);
}

TEST_F(RegionMeanSpectrum, ListCalculatesMissingMeanSpectraAndCountsSharedSpotsTwice) {
  // Spots 0-3 and 2-5: first bins 0..3 and 2..5, spots 2 and 3 twice; mean 2.5.
  const auto pooled = CommonRegionListMeanSpectrum(2, nullptr).calculate({region("a", {0, 1, 2, 3}), region("b", {2, 3, 4, 5})});
  EXPECT_NEAR(pooled->getIntensities()(0), 2.5, 1e-12);
  EXPECT_NEAR(pooled->getIntensities()(1), 7.5, 1e-12);
  // The skyline is the largest value in the bin, which spot 5 supplies.
  EXPECT_EQ(pooled->getSkyline()(0), 5.0);
  EXPECT_THAT([] { CommonRegionListMeanSpectrum(2, nullptr).add(nullptr); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(": Object region is null.")));
}

// Textbook statistics of the first bin over spectra k divided by factor[k].
void expectFirstBinStatistics(const boost::numeric::ublas::vector<double>& mean,
                              const boost::numeric::ublas::vector<double>& variance,
                              const std::vector<std::uint64_t>& spots, const std::vector<double>& factors) {
  double sum = 0.0;
  std::vector<double> values;
  // A factor of 0 makes the value 0 instead of dividing by it, and the spot still counts in the
  // number of values.
  for (const auto k : spots) values.push_back(factors[k] == 0.0 ? 0.0 : static_cast<double>(k) / factors[k]);
  for (double v : values) sum += v;
  const double m = sum / static_cast<double>(values.size());
  double squares = 0.0;
  for (double v : values) squares += (v - m) * (v - m);
  EXPECT_NEAR(mean(0), m, 1e-12);
  // The sample variance, divided by n - 1. One value alone would mean 0 / 0, so 0 is expected for
  // it.
  EXPECT_NEAR(variance(0), values.size() > 1 ? squares / static_cast<double>(values.size() - 1) : 0.0, 1e-12);
}

TEST_F(RegionMeanSpectrum, CommonMeanCountsEverySpotOnce) {
  const auto first = region("first", {0, 1, 2});
  const auto overlapping = region("overlapping", {2, 3, 6});
  boost::numeric::ublas::vector<double> mean, variance, skyline;
  RecordingCallback callback;
  // The regions share spot 2, so the union is 0, 1, 2, 3 and 6 with the mean 12 / 5 = 2.4 and the
  // variance 21.2 / 4 = 5.3. Counting spot 2 twice would give 14 / 6 instead.
  calculateCommonMeanSpectrum({first, overlapping}, nullptr, storage_->getSpectraGroups(), mean, variance, skyline,
                              callback);
  expectFirstBinStatistics(mean, variance, {0, 1, 2, 3, 6}, std::vector<double>(8, 1.0));
  EXPECT_EQ(skyline(0), 6.0);
  EXPECT_EQ(skyline(1), 10.0);
  // statuses_ belongs to the callback of tavri::test. The class of the same name in
  // tavri::ms::algorithms::test keeps its texts in statusTexts_ and is not the one used here.
  EXPECT_EQ(callback.statuses_.front(), "Calculating mean spectra");
  EXPECT_EQ(callback.finished_, 1);
  EXPECT_TRUE(first->getMeanSpectrum(nullptr) != nullptr) << "the region's missing mean spectrum was stored";
}

TEST_F(RegionMeanSpectrum, CommonMeanTreatsASpotWithoutIntensityAsZeros) {
  // Factor 0 for spot 1: its values count as 0, not as 0 / 0.
  const std::vector<double> factors{2, 0, 1, 4, 1, 1, 1, 1};
  const auto normalization = storage_->addNormalization(ObjectName("TIC"), factors, 1.0);
  boost::numeric::ublas::vector<double> mean, variance, skyline;
  RecordingCallback callback;
  // Region a through its mean spectrum; b overlaps it, so spot 1 is read on its own.
  calculateCommonMeanSpectrum({region("a", {0, 3}), region("b", {1, 3})}, normalization, storage_->getSpectraGroups(),
                              mean, variance, skyline, callback);
  // The values are 0 / 2, 0 for the factor 0, and 3 / 4, so the mean is 0.25 and the variance
  // 0.375 / 2 = 0.1875.
  expectFirstBinStatistics(mean, variance, {0, 1, 3}, factors);
  // The second bin of spot 1 holds 9, and a plain division by its factor 0 would make the mean
  // infinite.
  EXPECT_TRUE(std::isfinite(mean(1)) && std::isfinite(variance(1)));
}

TEST_F(RegionMeanSpectrum, CommonMeanOfOneSpotHasNoVarianceAndCancellationStops) {
  boost::numeric::ublas::vector<double> mean, variance, skyline;
  RecordingCallback callback;
  calculateCommonMeanSpectrum({region("one", {5})}, nullptr, storage_->getSpectraGroups(), mean, variance, skyline,
                              callback);
  EXPECT_EQ(toStd(mean), (std::vector<double>{5, 5}));
  EXPECT_EQ(toStd(variance), (std::vector<double>{0, 0}));

  // Cancelled while the first region's mean spectra are calculated.
  const auto first = region("a", {0, 1});
  // The rule answers true to the first query already, so the calculation has to stop before it
  // stores anything or reports that it finished.
  RecordingCallback cancelling([](int) { return true; });
  calculateCommonMeanSpectrum({first, region("b", {1, 2})}, nullptr, storage_->getSpectraGroups(), mean, variance,
                              skyline, cancelling);
  EXPECT_EQ(cancelling.finished_, 0);
  EXPECT_EQ(first->getMeanSpectrum(nullptr), nullptr) << "a cancelled calculation stores nothing";
}

TEST_F(RegionMeanSpectrum, PeakIndicesKeepTheLargestWeights) {
  // Pooled mean (0, 5, 0, 3, 0, 4, 0) over seven bins: peaks at 1, 3 and 5.
  tavri::test::TempDir dir;
  // A project of its own, because the spectra of the fixture have two bins and cannot hold three
  // separate peaks. Both spectra are equal, so the pooled mean is the same as either of them.
  const auto storage = tavri::test::buildProject(dir.file("peaks.tvl"), {1, 2, 3, 4, 5, 6, 7},
                                                 {{0, 5, 0, 3, 0, 4, 0}, {0, 5, 0, 3, 0, 4, 0}});
  const auto both = storage->addRegion(*storage->getRootRegion(), ObjectName("both"), {0, 1}, PolygonSet());
  DeterminePeakIndices indices(storage->getSpectraGroups(), nullptr);
  const std::vector<double> weights{9, 0.5, 9, 0.9, 9, 0.2, 9};
  EXPECT_EQ(indices.determine({both}, weights), (std::set<std::uint64_t>{1, 3, 5}));
  // The settings stay with the object and apply to later calls. With a cap of two the peak at 5
  // with weight 0.2 drops out; a threshold of 0.9 then removes the peak at 3 as well, since a
  // weight equal to the threshold is not enough.
  indices.setMaxPeaks(2);
  indices.setThreshold(0.1);
  EXPECT_EQ(indices.determine({both}, weights), (std::set<std::uint64_t>{1, 3}));
  indices.setThreshold(0.9);
  EXPECT_EQ(indices.determine({both}, weights), std::set<std::uint64_t>{});
  EXPECT_THAT([&] { indices.determine({}, weights); },
              testing::ThrowsMessage<std::runtime_error>(testing::AllOf(
                  testing::StartsWith("tavri/ms/algorithms/DeterminePeakIndices.cpp:"),
                  testing::HasSubstr(": Require at least one region. (!regions.empty())-- Tavri"))));
  EXPECT_THAT([] { DeterminePeakIndices(nullptr, nullptr); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(": Object spectraGroup_ is null.")));
}

}  // namespace
}  // namespace tavri::ms::algorithms

/*
 * Checks the correlation tool against scipy on random spectra, in both of its forms: correlating
 * bins with membership in a set of spots, and correlating target intervals with a reference
 * interval. Each agreement test rebuilds the tool's input from the fixture's own spectra, hands it
 * as rows to a Python program with the reference in the last column, and compares coefficients and
 * p-values. The remaining tests cover refused input, cancelling and an empty reference, where
 * nothing may be stored.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/tools/ToolCorrelation.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/tools/PythonReference.h"

namespace tavri::ms::tools {
namespace {

using tavri::test::RecordingCallback;
using pipeline::IntervalProcessingMode;

// Also the first spot number that has no spectrum; the refusal cases use it as a literal 40.
constexpr std::uint64_t kCorrelationSpots = 40;

// Pearson's r and its two-sided p-value, independently: scipy.stats.pearsonr of the last column
// against each other column of the rows.
const char* const kToolCorrelationPearson = R"(import sys, numpy, scipy.stats
data = numpy.loadtxt(sys.argv[1], ndmin=2)
y = data[:, -1]
for k in range(data.shape[1] - 1):
    r, p = scipy.stats.pearsonr(data[:, k], y)
    print(repr(float(r)), repr(float(p)))
)";

// 40 spots over six bins (m/z 100 to 105) of random intensities; bin 3 is 0 everywhere and bin 1
// is higher by 200 in spots 0 to 14. Normalisation factors between 1 and 3.
class ToolCorrelationTest : public testing::Test {
 protected:
  // The seed is fixed so that runs repeat. No expected number is tied to the random values
  // themselves, as the reference is computed from the same spectra, so a library that draws other
  // values does no harm.
  ToolCorrelationTest() {
    std::mt19937 engine(37);
    std::uniform_real_distribution<float> value(0.0F, 100.0F);
    std::uniform_real_distribution<double> factor(1.0, 3.0);
    for (std::uint64_t s = 0; s < kCorrelationSpots; ++s) {
      std::vector<float> spectrum(6);
      for (float& v : spectrum) v = value(engine);
      // Overwrites a value that was already drawn, leaving a column without variance for the
      // zero-variance case.
      spectrum[3] = 0;
      // Puts bin 1 between 200 and 300 in the first 15 spots and between 0 and 100 in the others,
      // so the two ranges do not overlap and the correlation with the class is strong.
      if (s < 15) spectrum[1] += 200.0F;
      spectra_.push_back(spectrum);
      factors_.push_back(factor(engine));
    }
    storage_ = tavri::test::buildProject(dir_.file("correlation.tvl"), {100, 101, 102, 103, 104, 105}, spectra_);
    normalization_ = storage_->addNormalization(ObjectName("N"), factors_, 1.0);
  }

  // The counter gives every region a name of its own, R1, R2 and so on, even when a test creates
  // several over the same spots.
  std::shared_ptr<Region> region(const std::vector<std::uint64_t>& spots) {
    return storage_->addRegion(*storage_->getRootRegion(), ObjectName("R" + std::to_string(++regions_)), spots,
                               PolygonSet());
  }
  // The normalised intensity of a spot's bin, as the tool reads it.
  double x(std::uint64_t spot, std::size_t bin) const {
    // Normalising divides by the factor of the spot: an intensity of 50 with a factor of 2 counts
    // as 25.
    return static_cast<double>(spectra_[spot][bin]) / factors_[spot];
  }

  // Comes first so that it is destroyed last, after the storage whose file lies in it.
  tavri::test::TempDir dir_;
  std::vector<std::vector<float>> spectra_;
  std::vector<double> factors_;
  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<Normalization> normalization_;
  int regions_ = 0;
};

TEST_F(ToolCorrelationTest, SpotFormAgreesWithScipyPerBin) {
  // Two overlapping regions: spots 0 to 29 and 20 to 39, each spot once. Class: spots 0 to 14.
  std::vector<std::uint64_t> first;
  std::vector<std::uint64_t> second;
  for (std::uint64_t s = 0; s < 30; ++s) first.push_back(s);
  // Spots 20 to 29 lie in both regions. The reference has one row for each of the 40 spots, so
  // counting the shared ones twice would shift the coefficients away from it.
  for (std::uint64_t s = 20; s < kCorrelationSpots; ++s) second.push_back(s);
  std::vector<std::uint64_t> classSpots;
  for (std::uint64_t s = 0; s < 15; ++s) classSpots.push_back(s);
  // The empty last argument means no target intervals, so there is one coefficient for each of the
  // six bins.
  ToolCorrelation tool(storage_, storage_->getSpectraGroups(), normalization_, {region(first), region(second)},
                       SpotList(classSpots), Quantity(0.5, QuantityUnit::DALTON), IntervalProcessingMode::MAXIMUM,
                       "Colocalized", {});
  RecordingCallback callback;
  ASSERT_TRUE(tool.run(callback));
  ASSERT_EQ(tool.getCreatedObjects().size(), 1U);
  const auto result = std::dynamic_pointer_cast<CorrelationMzRange>(tool.getCreatedObjects().front());
  ASSERT_TRUE(result);
  const std::vector<double>& r = tool.getCoefficients();
  const std::vector<double>& p = tool.getPValues();
  ASSERT_EQ(r.size(), 6U);
  // Stored in single precision.
  ASSERT_EQ(result->getValues().size(), 6U);
  for (std::size_t k = 0; k < 6; ++k) {
    // The tool keeps its results in double precision while the stored ones went through float.
    // Rounding the former the same way allows an exact comparison.
    EXPECT_EQ(result->getValues()[k], static_cast<double>(static_cast<float>(r[k])));
    EXPECT_EQ(result->getPValues()[k], static_cast<double>(static_cast<float>(p[k])));
  }

  std::vector<std::vector<double>> rows;
  for (std::uint64_t s = 0; s < kCorrelationSpots; ++s) {
    // Bin 3 is left out because Pearson's r is undefined for a constant column, and pythonNumbers
    // stops at the first word that is not a number. The class goes last as 1 or 0, where the
    // program expects the reference.
    rows.push_back({x(s, 0), x(s, 1), x(s, 2), x(s, 4), x(s, 5), s < 15 ? 1.0 : 0.0});
  }
  const std::vector<double> reference = tavri::test::pythonNumbers(dir_, kToolCorrelationPearson, rows);
  ASSERT_EQ(reference.size(), 10U);
  // Maps the columns of the reference back to bins, since bin 3 is missing there. Column 3 is bin
  // 4, with its coefficient at reference[6] and its p-value at reference[7].
  const std::vector<std::size_t> bins{0, 1, 2, 4, 5};
  for (std::size_t k = 0; k < bins.size(); ++k) {
    EXPECT_NEAR(r[bins[k]], reference[2 * k], 1e-9) << bins[k];
    // The tolerance is relative because p-values can be tiny: for a bin as strongly correlated as
    // bin 1, a fixed 1e-9 could accept a wrong value.
    EXPECT_NEAR(p[bins[k]], reference[2 * k + 1], 1e-6 * reference[2 * k + 1]) << bins[k];
  }
  // Bin 1 follows the class; bin 3 has no variance: coefficient 0, p-value 1.
  EXPECT_GT(r[1], 0.5);
  EXPECT_EQ(r[3], 0.0);
  EXPECT_EQ(p[3], 1.0);

  EXPECT_EQ(result->getName().toString(), "Colocalized");
  EXPECT_EQ(result->getThreshold(), 0.5);
  EXPECT_EQ(result->getPValueThreshold(), 0.05);
  EXPECT_EQ(result->getThresholdMode(), 1);
  EXPECT_TRUE(result->getJoinConsecutiveBins());
  // Without targets the result refers to the mass axis of the spectra itself instead of positions
  // of its own.
  EXPECT_EQ(result->getSamplePositions()->getId(), storage_->getSpectraGroups()->getGlobalMassAxis()->getId());
  EXPECT_THAT(callback.statuses_,
              testing::ElementsAre("Collecting information", "Init Data", "Calculating sums", "Calculating correlation",
                                   testing::StartsWith("Biggest correlation: "), "Storing results"));
  EXPECT_EQ(callback.finished_, 1);
}

TEST_F(ToolCorrelationTest, ReferenceFormAgreesWithScipyOnTargetIntervals) {
  // Reference: bins 1 and 2 summed; the interval above the axis is left out. Targets: the mean
  // of bins 0 and 1, and bin 5.
  std::vector<std::uint64_t> all;
  for (std::uint64_t s = 0; s < kCorrelationSpots; ++s) all.push_back(s);
  // Without a normalisation the raw intensities count. The reference intervals come before the
  // name and the targets after it, and an interval off the axis is tolerated only among the
  // reference intervals.
  ToolCorrelation tool(storage_, storage_->getSpectraGroups(), nullptr, {region(all)},
                       MzRange::Range{{100.5, 102.5}, {300, 301}}, Quantity(), IntervalProcessingMode::MEAN,
                       "Reference", MzRange::Range{{99.5, 101.5}, {104.5, 105.5}});
  RecordingCallback callback;
  ASSERT_TRUE(tool.run(callback));
  const auto result = std::dynamic_pointer_cast<CorrelationMzRange>(tool.getCreatedObjects().front());
  std::vector<std::vector<double>> rows;
  for (std::uint64_t s = 0; s < kCorrelationSpots; ++s) {
    const auto raw = [&](std::size_t bin) { return static_cast<double>(spectra_[s][bin]); };
    // The target 99.5 to 101.5 covers bins 0 and 1, so intensities of 10 and 30 give 20. Scaling a
    // column does not change r, so the comparison shows which bins enter and not the divisor.
    rows.push_back({(raw(0) + raw(1)) / 2.0, raw(5), raw(1) + raw(2)});
  }
  const std::vector<double> reference = tavri::test::pythonNumbers(dir_, kToolCorrelationPearson, rows);
  ASSERT_EQ(reference.size(), 4U);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(tool.getCoefficients()[k], reference[2 * k], 1e-9) << k;
    EXPECT_NEAR(tool.getPValues()[k], reference[2 * k + 1], 1e-6 * reference[2 * k + 1]) << k;
  }
  // Separate target intervals are not neighbouring bins of an axis, so they are not to be joined,
  // in contrast to the run over the whole axis.
  EXPECT_FALSE(result->getJoinConsecutiveBins());
  const auto axis = result->getSamplePositions();
  EXPECT_EQ(axis->getName().toString(), "SamplePositions of Reference");
  std::vector<double> centres;
  axis->getPositions(centres);
  // The result gets its own axis with the centre of each target: (99.5 + 101.5) / 2 = 100.5 and
  // (104.5 + 105.5) / 2 = 105.
  EXPECT_EQ(centres, (std::vector<double>{100.5, 105}));
}

// One input that the tool must refuse, with the single error message it has to report. Empty
// targets select the whole axis.
struct ToolCorrelationRefusalCase {
  const char* name;
  std::vector<std::vector<std::uint64_t>> regions;
  std::vector<std::uint64_t> classSpots;
  MzRange::Range targets;
  const char* error;
};

class ToolCorrelationRefusals : public ToolCorrelationTest,
                                public testing::WithParamInterface<ToolCorrelationRefusalCase> {};

// Regions are created even for empty spot lists, so that regions without spots and a missing list
// of regions are separate cases; both lead to the same message.
TEST_P(ToolCorrelationRefusals, StoreNothing) {
  ToolCorrelation::Regions regions;
  for (const auto& spots : GetParam().regions) regions.push_back(region(spots));
  ToolCorrelation tool(storage_, storage_->getSpectraGroups(), nullptr, regions, SpotList(GetParam().classSpots),
                       Quantity(0.5, QuantityUnit::DALTON), IntervalProcessingMode::MAXIMUM, "Refused",
                       GetParam().targets);
  RecordingCallback callback;
  EXPECT_FALSE(tool.run(callback));
  EXPECT_EQ(callback.errors_, std::vector<std::string>{GetParam().error});
  EXPECT_TRUE(tool.getCreatedObjects().empty());
  EXPECT_TRUE(storage_->getMzRanges().empty());
  // Refused before a spectrum is read or summed.
  EXPECT_TRUE(callback.progress_.empty());
}

// Spot 40 is one past the last spectrum. In the last case the first target lies on the axis and
// the second above its end at 105, so one interval without data is enough to refuse the whole run.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ToolCorrelationRefusals,
    testing::Values(
        ToolCorrelationRefusalCase{"classSpotWithoutSpectrum",
                                   {{0, 1, 2}},
                                   {1, 40},
                                   {},
                                   "The SpectraGroup does not contain data for all spots of the Region"},
        ToolCorrelationRefusalCase{"regionsWithoutSpots", {{}, {}}, {1}, {}, "The regions contain no spots"},
        ToolCorrelationRefusalCase{"noRegions", {}, {1}, {}, "The regions contain no spots"},
        ToolCorrelationRefusalCase{
            "targetOutsideTheAxis", {{0, 1, 2}}, {1}, {{100, 101}, {200, 201}}, "No data for some of the intervals"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolCorrelationTest, CancelledOrWithoutReferenceStoresNothing) {
  std::vector<std::uint64_t> all;
  for (std::uint64_t s = 0; s < kCorrelationSpots; ++s) all.push_back(s);
  ToolCorrelation cancelled(storage_, storage_->getSpectraGroups(), nullptr, {region(all)}, SpotList({1, 2}),
                            Quantity(0.5, QuantityUnit::DALTON), IntervalProcessingMode::MAXIMUM, "Cancelled", {});
  // Queries are counted from 0, so the fourth one cancels. With 40 spots each is worth 2.5
  // percent, and the last progress reported is 3 * 2.5 = 7.5.
  RecordingCallback cancelling([](int query) { return query == 3; });
  EXPECT_FALSE(cancelled.run(cancelling));
  // Progress every spot (fewer than 100), the fourth answer stops at spot 3.
  EXPECT_EQ(cancelling.progress_, (std::vector<double>{0, 2.5, 5, 7.5}));

  // An empty interval list in place of the class spots selects the reference form with nothing to
  // correlate against. The run fails without reporting an error, unlike the refusals above.
  ToolCorrelation unreferenced(storage_, storage_->getSpectraGroups(), nullptr, {region(all)}, MzRange::Range(),
                               Quantity(0.5, QuantityUnit::DALTON), IntervalProcessingMode::MAXIMUM, "Nothing", {});
  RecordingCallback quiet;
  EXPECT_FALSE(unreferenced.run(quiet));
  EXPECT_TRUE(quiet.errors_.empty());
  EXPECT_TRUE(storage_->getMzRanges().empty());
}

}  // namespace
}  // namespace tavri::ms::tools

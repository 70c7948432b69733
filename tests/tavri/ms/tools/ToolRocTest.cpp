/*
 * Checks the area under the ROC curve that is computed for each m/z bin or interval from two
 * classes of spots. The counter is tested alone first: its histogram method must fill the same
 * table as a direct count. The tool tests then take regions as classes, run the tool on twelve
 * spots whose areas follow by hand, and read the areas back from the stored result. The last test
 * compares areas of random data with scikit-learn. Seeds are fixed wherever random numbers are
 * drawn.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tavri/math/classification/RandomSeed.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/tools/RocCounter.h"
#include "tavri/ms/tools/ToolRoc.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/tools/PythonReference.h"

namespace tavri::ms::tools {
namespace {

using tavri::test::RecordingCallback;
using pipeline::IntervalProcessingMode;
using ToolRocSpots = std::vector<std::uint64_t>;

// Compares the four counts of every cell. The sizes come first, because the loop reads both tables
// with the same index.
bool toolRocSameCounts(const RocCounter::Table& a, const RocCounter::Table& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].truePositives_ != b[i].truePositives_ || a[i].trueNegatives_ != b[i].trueNegatives_ ||
        a[i].falsePositives_ != b[i].falsePositives_ || a[i].falseNegatives_ != b[i].falseNegatives_) {
      return false;
    }
  }
  return true;
}

TEST(RocCounter, HistogramsEqualTheDirectCountCellForCell) {
  // Rows: uniform values, a constant row, values on the thresholds themselves, a row of huge
  // values with a tiny spread, negative values with a NaN, and ties of few distinct values.
  constexpr std::size_t kRows = 6;
  // 300 samples take row 2 through its 100 values three times.
  constexpr std::size_t kSamples = 300;
  std::mt19937 engine(114);
  std::uniform_real_distribution<double> uniform(-5.0, 5.0);
  std::vector<std::vector<double>> samples(kSamples, std::vector<double>(kRows));
  for (std::size_t s = 0; s < kSamples; ++s) {
    samples[s][0] = uniform(engine);
    samples[s][1] = 2.5;
    // Steps of 7/99 lead from 0 at s = 0 to 7 at s = 99, the spacing of 100 even thresholds
    // between these ends. Rounding then decides on which side of a threshold a value falls, and
    // both methods have to agree on it.
    samples[s][2] = static_cast<double>(s % 100) * (7.0 / 99.0);
    // Neighbouring doubles near 1e16 are 2 apart, so the row holds three adjacent numbers. Between
    // them there is no room for 100 different thresholds, and many must coincide.
    samples[s][3] = 1e16 + 2.0 * static_cast<double>(s % 3);
    samples[s][4] = s == 17 ? std::numeric_limits<double>::quiet_NaN() : -std::abs(uniform(engine));
    samples[s][5] = static_cast<double>(s % 4);
  }
  std::vector<double> lowest = samples[0];
  std::vector<double> highest = samples[0];
  for (const auto& values : samples) {
    for (std::size_t row = 0; row < kRows; ++row) {
      // The order of the arguments matters for the NaN of sample 17. std::min(a, b) returns a
      // unless b < a, and a comparison with NaN is false, so the bound found so far survives. With
      // the arguments swapped the NaN would become the bound. The same holds for std::max.
      lowest[row] = std::min(lowest[row], values[row]);
      highest[row] = std::max(highest[row], values[row]);
    }
  }
  // The counter gets the value range of each row before the first sample, since the thresholds are
  // laid between these bounds.
  RocCounter counter(lowest, highest);
  RocCounter::Table direct(kRows * RocCounter::kThresholds);
  for (std::size_t s = 0; s < kSamples; ++s) {
    // Two of three samples, 200 in all, belong to the positive class. Both methods must see the
    // same samples with the same classes.
    counter.add(samples[s], s % 3 != 0);
    counter.addDirect(direct, samples[s], s % 3 != 0);
  }
  EXPECT_TRUE(toolRocSameCounts(counter.getTable(), direct));
  // Index 99 is the last threshold and lies on the highest value of the row.
  EXPECT_EQ(counter.getThreshold(2, 99), 7.0);
  // 3 rows × 100 thresholds × 32 bytes are 9600.
  EXPECT_EQ(RocCounter::tableBytes(3), 9600U);
}

// Twelve spots over four bins (m/z 100 to 103): bin 0 is 10 in spots 0 to 5 and 0 in spots 6
// to 11, bin 1 the reverse, bin 2 is 5 everywhere, bin 3 rises with the spot.
class ToolRocTest : public testing::Test {
 protected:
  // Spot s has the value s in bin 3, so the order of the spots alone tells what area any choice of
  // regions must give there.
  ToolRocTest() {
    std::vector<std::vector<float>> spectra;
    for (std::uint64_t s = 0; s < 12; ++s) {
      spectra.push_back({s < 6 ? 10.0F : 0.0F, s < 6 ? 0.0F : 10.0F, 5.0F, static_cast<float>(s)});
    }
    storage_ = tavri::test::buildProject(dir_.file("roc.tvl"), {100, 101, 102, 103}, spectra);
  }

  // The running number gives each region a name of its own: R1, R2 and so on.
  std::shared_ptr<Region> region(const ToolRocSpots& spots) {
    return storage_->addRegion(*storage_->getRootRegion(), ObjectName("R" + std::to_string(++regions_)), spots,
                               PolygonSet());
  }
  std::unique_ptr<ToolRoc> tool(const ToolRoc::Regions& one, const ToolRoc::Regions& two, std::int32_t mode,
                                const MzRange::Range& intervals = {}) {
    auto made = std::make_unique<ToolRoc>(storage_, storage_->getSpectraGroups(), nullptr, one, two,
                                          Quantity(0.5, QuantityUnit::DALTON), IntervalProcessingMode::MAXIMUM, "ROC",
                                          mode, intervals);
    // Switches the random drawing off, so all spots of a region count and the areas can be worked
    // out by hand. RandomSubsetLeavesSharedSpotsOut switches it on again.
    made->setUseRandomSubset(0);
    return made;
  }

  tavri::test::TempDir dir_;
  std::shared_ptr<IStorage> storage_;
  int regions_ = 0;
};

class ToolRocModes : public ToolRocTest, public testing::WithParamInterface<std::int32_t> {};

TEST_P(ToolRocModes, SeparatedConstantAndReversedBins) {
  // Two regions per class, so mean and skyline spectra give two spectra per class too.
  auto roc = tool({region({0, 1, 2}), region({3, 4, 5})}, {region({6, 7, 8}), region({9, 10, 11})}, GetParam());
  RecordingCallback callback;
  ASSERT_TRUE(roc->run(callback));
  const auto result = roc->getResult();
  ASSERT_TRUE(result);
  const std::vector<double> areas = result->getValues();
  // An area is the share of pairs in which the class 1 value is the higher one, with ties counting
  // half. Bin 0 has 10 against 0 and gives 1, bin 1 is the reverse and gives 0, and bin 2 has only
  // ties and gives 0.5. In bin 3 the individual values are 0 to 5 against 6 to 11, the means 1 and
  // 4 against 7 and 10, the skylines 2 and 5 against 8 and 11, so each mode gives 0.
  ASSERT_EQ(areas.size(), 4U);
  EXPECT_DOUBLE_EQ(areas[0], 1.0);
  EXPECT_DOUBLE_EQ(areas[1], 0.0);
  EXPECT_DOUBLE_EQ(areas[2], 0.5);
  // Class 1 has the lower values of bin 3, and they do not overlap.
  EXPECT_DOUBLE_EQ(areas[3], 0.0);
  EXPECT_EQ(result->getName().toString(), "ROC");
  EXPECT_EQ(result->getThreshold(), 0.75);
  EXPECT_EQ(result->getThresholdMode(), 1);
  // Without intervals the areas belong to neighbouring bins of the axis, which may be joined. With
  // intervals this is off, as IntervalsGetAnAxisOfTheirCentres shows.
  EXPECT_TRUE(result->getJoinConsecutiveBins());
  EXPECT_THAT(roc->getCreatedObjects(), testing::ElementsAre(result));
  EXPECT_EQ(callback.statuses_.back(), "Storing result");
  EXPECT_EQ(callback.finished_, 1);
}

// 0: every individual spectrum; 1: the regions' mean spectra; 2: their skylines.
INSTANTIATE_TEST_SUITE_P(SpectrumModes, ToolRocModes, testing::Values(0, 1, 2));

TEST_F(ToolRocTest, OverlappingGroupsLoseTheirSharedSpots) {
  // Spots 5 to 7 lie in both groups. Once they are left out, class 1 keeps spots 0 to 4 and class
  // 2 keeps 8 to 11.
  auto roc = tool({region({0, 1, 2, 3, 4, 5, 6, 7})}, {region({5, 6, 7, 8, 9, 10, 11})}, 0);
  RecordingCallback callback;
  ASSERT_TRUE(roc->run(callback));
  EXPECT_EQ(callback.warnings_, (std::vector<std::string>{"The provided Groups are not disjoint!",
                                                          "Duplicate spots detected", "Duplicate spots detected"}));
  // Without spots 5 to 7 bin 0 separates fully.
  EXPECT_DOUBLE_EQ(roc->getResult()->getValues()[0], 1.0);

  // All spots of the second group also lie in the first. Leaving the shared ones out would empty
  // class 2, so this is an error and not a warning.
  auto subset = tool({region({0, 1, 2})}, {region({1, 2})}, 0);
  RecordingCallback refused;
  EXPECT_FALSE(subset->run(refused));
  EXPECT_EQ(refused.errors_, std::vector<std::string>{"The groups have subset relation. Groups must be disjoint."});
  // The one range is the result of the first run; the refused run added none.
  EXPECT_EQ(storage_->getMzRanges().size(), 1U);
}

TEST_F(ToolRocTest, RandomSubsetLeavesSharedSpotsOut) {
  // 100 draws from the two spots left take both (seeded). Spot 5 lies in both groups; were it
  // drawn for both, its 10 in bin 0 would tie class 2 with class 1.
  const math::classification::RandomSeed::Fixed seed(3);
  auto roc = tool({region({3, 4, 5})}, {region({5, 6, 7})}, 0);
  // Replaces the 0 set by tool(). Without spot 5, class 1 is left with spots 3 and 4 at 10 in bin
  // 0, and class 2 with 6 and 7 at 0.
  roc->setUseRandomSubset(1);
  RecordingCallback callback;
  ASSERT_TRUE(roc->run(callback));
  EXPECT_DOUBLE_EQ(roc->getResult()->getValues()[0], 1.0);
}

TEST_F(ToolRocTest, TableLargerThanTheAvailableMemoryIsRefused) {
  // Four bins: 4 x 100 cells of 32 bytes.
  auto roc = tool({region({0, 1})}, {region({8, 9})}, 0);
  // Exactly the size of the table is still too little, while one byte more is accepted below. The
  // query is replaced so that the outcome does not depend on the machine.
  roc->setAvailableMemoryQuery([] { return std::uint64_t{12800}; });
  RecordingCallback callback;
  EXPECT_FALSE(roc->run(callback));
  EXPECT_EQ(callback.errors_, std::vector<std::string>{"Not enough memory. Try again with a smaller peak list."});
  EXPECT_TRUE(roc->getCreatedObjects().empty());

  auto fits = tool({region({0, 1})}, {region({8, 9})}, 1);
  fits->setAvailableMemoryQuery([] { return std::uint64_t{12801}; });
  RecordingCallback enough;
  EXPECT_TRUE(fits->run(enough));
}

TEST_F(ToolRocTest, IntervalsGetAnAxisOfTheirCentres) {
  auto roc = tool({region({0, 1})}, {region({8, 9})}, 0, MzRange::Range{{99.5, 100.5}, {102, 103}});
  RecordingCallback callback;
  ASSERT_TRUE(roc->run(callback));
  const auto result = roc->getResult();
  EXPECT_FALSE(result->getJoinConsecutiveBins());
  std::vector<double> centres;
  result->getSamplePositions()->getPositions(centres);
  // The centre of 99.5 to 100.5 is 100, and that of 102 to 103 is 102.5.
  EXPECT_EQ(centres, (std::vector<double>{100, 102.5}));
  EXPECT_EQ(result->getSamplePositions()->getName().toString(), "SamplePositions of ROC");

  // The axis ends at 103, so the second interval covers no bin. It is refused although the first
  // one has data.
  auto outside = tool({region({0, 1})}, {region({8, 9})}, 0, MzRange::Range{{99.5, 100.5}, {200, 201}});
  RecordingCallback refused;
  EXPECT_FALSE(outside->run(refused));
  EXPECT_EQ(refused.errors_, std::vector<std::string>{"No data for some of the intervals"});
}

TEST(ToolRoc, AreasAgreeWithSklearnOnRandomData) {
  // 150 spots in two classes over five bins whose class 1 shift grows from 0 to 2 deviations.
  tavri::test::TempDir dir;
  // The engine yields the same numbers everywhere, but the normal distribution may differ between
  // standard libraries. That does no harm, as the reference is computed from the same rows.
  std::mt19937 engine(8114);
  std::normal_distribution<float> noise(10.0F, 1.0F);
  std::vector<std::vector<float>> spectra;
  std::vector<std::vector<double>> rows;
  for (std::uint64_t s = 0; s < 150; ++s) {
    const bool classOne = s < 70;
    std::vector<float> spectrum(5);
    std::vector<double> row;
    for (std::size_t bin = 0; bin < 5; ++bin) {
      spectrum[bin] = noise(engine) + (classOne ? 0.5F * static_cast<float>(bin) : 0.0F);
      row.push_back(spectrum[bin]);
    }
    // The class goes into the last column, where the script looks for it with data[:, -1].
    row.push_back(classOne ? 1.0 : 0.0);
    spectra.push_back(spectrum);
    rows.push_back(row);
  }
  const auto storage = tavri::test::buildProject(dir.file("random.tvl"), {100, 101, 102, 103, 104}, spectra);
  ToolRocSpots one;
  ToolRocSpots two;
  // The split at 70 must match classOne above, or the regions and the class column would disagree.
  for (std::uint64_t s = 0; s < 150; ++s) (s < 70 ? one : two).push_back(s);
  const auto root = storage->getRootRegion();
  ToolRoc roc(storage, storage->getSpectraGroups(), nullptr,
              {storage->addRegion(*root, ObjectName("One"), one, PolygonSet())},
              {storage->addRegion(*root, ObjectName("Two"), two, PolygonSet())}, Quantity(0.5, QuantityUnit::DALTON),
              IntervalProcessingMode::MAXIMUM, "Random", 0, {});
  roc.setUseRandomSubset(0);
  RecordingCallback callback;
  ASSERT_TRUE(roc.run(callback));
  // The script prints one area per line for every column except the class. repr keeps all digits
  // of the number.
  const std::vector<double> reference = tavri::test::pythonNumbers(dir, R"(import sys, numpy, sklearn.metrics
data = numpy.loadtxt(sys.argv[1], ndmin=2)
for k in range(data.shape[1] - 1):
    print(repr(float(sklearn.metrics.roc_auc_score(data[:, -1], data[:, k]))))
)",
                                                            rows);
  const std::vector<double> areas = roc.getResult()->getValues();
  ASSERT_EQ(reference.size(), areas.size());
  // The tool counts at 100 thresholds per bin, whereas scikit-learn uses every distinct value, so
  // the areas agree only approximately.
  for (std::size_t k = 0; k < areas.size(); ++k) EXPECT_NEAR(areas[k], reference[k], 0.02) << k;
}

}  // namespace
}  // namespace tavri::ms::tools

/*
 * Checks how the storage keeps m/z ranges of five kinds and how each kind turns its stored data
 * into selected indices and intervals. Plain ranges store their bounds, while the other kinds
 * refer to sample positions and derive the intervals from selected indices. Most tests add a
 * range, compare what it answers with hand-worked values, and some then read the file with h5py or
 * reopen the project to see what was really stored.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "tavri/InvalidParameterException.h"
#include "tavri/TavriException.h"
#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/SamplePositions.h"
#include "tests/tavri/ms/storage/hdf5/StoredResultsFixture.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;

using Indices = std::vector<std::uint64_t>;

// Boost intervals compare as sets of numbers, so the bounds are taken out as pairs, which compare
// value by value.
std::vector<std::pair<double, double>> mzRangeBounds(const MzRange::Range& intervals) {
  std::vector<std::pair<double, double>> bounds;
  for (const auto& interval : intervals) bounds.emplace_back(interval.lower(), interval.upper());
  return bounds;
}

// Gives the value a double has after being stored as a 32-bit float, for example 200.1999969482422
// for 200.2, so that expectations can be exact.
double mzRangeFloat(double value) { return static_cast<double>(static_cast<float>(value)); }

class MzRangeStorage : public test::StoredResultsFixture {
protected:
  void SetUp() override { open(newProject()); }

  // Each call adds another object to the storage; its values are held as floats.
  std::shared_ptr<SamplePositions> positions(const std::vector<double>& values) {
    return storage().addSamplePositions(ObjectName("Positions"), values);
  }
};

TEST_F(MzRangeStorage, StoresPlainIntervalsAsPairsOfDoubles) {
  test::SignalLog signals(storage());
  const auto range = storage().addMzRange({{100, 200}, {300.5, 301}}, ObjectName("Peaks"));
  const std::string id = range->getId();
  EXPECT_EQ(range->getType(), "MzRange");
  EXPECT_THAT(signals.entries(), ElementsAre("added MzRange " + id));
  EXPECT_THAT(mzRangeBounds(range->getIntervals()),
              ElementsAre(std::make_pair(100.0, 200.0), std::make_pair(300.5, 301.0)));
  // The pairs lie flat in one dataset, lower bound first, so two intervals make four numbers.
  EXPECT_EQ(h5py("d = h5py.File(sys.argv[1], 'r')['MzRanges/" + id +
                 "/Range']\n"
                 "print(d.dtype, list(d[:]))\n"),
            "float64 [100.0, 200.0, 300.5, 301.0]\n");
  reopen();
  EXPECT_EQ(storage().getObject(id)->getType(), "MzRange");
}

TEST_F(MzRangeStorage, ReadsStoredIntervalsInPairs) {
  const auto range = storage().addMzRange({{100, 200}}, ObjectName("Peaks"));
  const Hdf5Path path = Hdf5Path("/MzRanges").append(range->getId()).append("Range");
  // Replaces the data beneath the living object, which works because the range reads its intervals
  // from the file when asked. A lower bound above the upper one surfaces only then, as the
  // exception of the interval class.
  file().writeVector(path, std::vector<double>{100, 99});
  EXPECT_THAT([&] { range->getIntervals(); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("boost::interval: empty interval created")));
  // The old dataset is removed first, since the next one has a different length.
  file().remove(path);
  // The third value has no partner and is left out.
  file().writeVector(path, std::vector<double>{100, 200, 300});
  EXPECT_THAT(mzRangeBounds(range->getIntervals()), ElementsAre(std::make_pair(100.0, 200.0)));
}

TEST_F(MzRangeStorage, KeepsSamplePositionsAsFloats) {
  const auto samplePositions = positions({100.1, 200.2});
  std::vector<double> read;
  samplePositions->getPositions(read);
  EXPECT_THAT(read, ElementsAre(100.0999984741211, 200.1999969482422));
}

TEST_F(MzRangeStorage, JoinsConsecutiveIndicesOfAPeakList) {
  // Each position equals its own index, so the interval bounds below can be read as indices: 3, 4,
  // 5 join to [3, 5] and the lone 9 becomes [9, 9].
  const auto samplePositions = positions({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  const auto peakList = storage().addPeakList(*samplePositions, {3, 4, 5, 9}, ObjectName("List"));
  EXPECT_EQ(peakList->getIndices(), (Indices{3, 4, 5, 9}));
  EXPECT_EQ(peakList->getSamplePositions(), samplePositions);
  EXPECT_THAT(mzRangeBounds(peakList->getIntervals()), ElementsAre(std::make_pair(3.0, 5.0), std::make_pair(9.0, 9.0)));
  EXPECT_TRUE(storage().addPeakList(*samplePositions, {}, ObjectName("None"))->getIntervals().empty());
  EXPECT_THAT(
      [&] {
        // With ten positions the last valid index is 9, so 10 is the first one refused.
        storage().addPeakList(*samplePositions, {2, 10}, ObjectName("Beyond"));
      },
      testing::ThrowsMessage<InvalidParameterException>(
          testing::StrEq("m/z range Beyond: index 10 is beyond its 10 sample positions")));
}

TEST_F(MzRangeStorage, SelectsThresholdPositionsAndStoresOnlyWhatWasSet) {
  const auto samplePositions = positions({100.1, 200.2, 300.3});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The threshold 0.5 is exact as a float too, so the second value lies precisely on it and shows
  // that mode 1 includes equality.
  const auto range = storage().addThresholdMzRange(*samplePositions, {0.49, 0.5, nan}, ObjectName("Above"), 0.5);
  const std::string id = range->getId();
  EXPECT_EQ(range->getThresholdMode(), 1);
  EXPECT_TRUE(range->getJoinConsecutiveBins());
  // 0.49 lies below, NaN counts as below.
  EXPECT_EQ(range->getIndices(), (Indices{1}));
  EXPECT_THAT(mzRangeBounds(range->getIntervals()),
              ElementsAre(std::make_pair(mzRangeFloat(200.2), mzRangeFloat(200.2))));
  const std::string probe = "g = h5py.File(sys.argv[1], 'r')['MzRanges/" + id +
                            "']\n"
                            "print(sorted(g.keys()), g['Values'].dtype, g['threshold'].dtype, g['threshold'][0])\n";
  // Mode and joining still have their defaults and are absent from the file; each appears there
  // once its setter has been called.
  EXPECT_EQ(h5py(probe), "['SamplePositionsId', 'Values', 'threshold'] float32 float64 0.5\n");

  reopen();
  auto reopened = std::dynamic_pointer_cast<ThresholdMzRange>(storage().getObject(id));
  ASSERT_TRUE(reopened);
  test::SignalLog signals(storage());
  // Mode 0 selects the complement of mode 1, and so picks up NaN, while mode 2 selects nothing.
  reopened->setThresholdMode(0);
  EXPECT_EQ(reopened->getIndices(), (Indices{0, 2}));
  reopened->setThresholdMode(2);
  EXPECT_TRUE(reopened->getIndices().empty());
  reopened->setThresholdMode(0);
  reopened->setJoinConsecutiveBins(false);
  // Lowering the threshold to 0.45 moves 0.49 to the upper side, which leaves only the NaN at
  // index 2 below.
  reopened->setThreshold(0.45);
  EXPECT_EQ(reopened->getThreshold(), 0.45);
  EXPECT_EQ(reopened->getIndices(), (Indices{2}));
  EXPECT_FALSE(reopened->getJoinConsecutiveBins());
  // One signal for each of the five setter calls above, including the return to mode 0.
  EXPECT_EQ(signals.entries().size(), 5u);
  EXPECT_EQ(signals.entries().front(), "changed ThresholdMzRange " + id);
  EXPECT_EQ(h5py(probe + "print(g['thresholdMode'].dtype, g['thresholdMode'][0], g['joinConsecutiveBins'][0])\n"),
            "['SamplePositionsId', 'Values', 'joinConsecutiveBins', 'threshold', 'thresholdMode'] float32 float64 "
            "0.45\nint32 0 0\n");
}

TEST_F(MzRangeStorage, JoinsSelectedBinsOnlyWhenAsked) {
  const auto samplePositions = positions({10, 20, 30, 40});
  // Indices 0, 1 and 3 are selected. Joining goes by neighbouring index, not by distance in m/z:
  // 10 and 20 merge, and the gap at index 2 keeps 40 apart.
  const auto range = storage().addThresholdMzRange(*samplePositions, {1, 1, 0, 1}, ObjectName("Ones"), 0.5);
  EXPECT_THAT(mzRangeBounds(range->getIntervals()),
              ElementsAre(std::make_pair(10.0, 20.0), std::make_pair(40.0, 40.0)));
  range->setJoinConsecutiveBins(false);
  EXPECT_THAT(mzRangeBounds(range->getIntervals()),
              ElementsAre(std::make_pair(10.0, 10.0), std::make_pair(20.0, 20.0), std::make_pair(40.0, 40.0)));
  EXPECT_THAT(
      [&] {
        storage().addThresholdMzRange(*samplePositions, {1, 1}, ObjectName("Short"), 0.5);
      },
      testing::ThrowsMessage<InvalidParameterException>(
          testing::StrEq("m/z range Short: 2 values for 4 sample positions")));
}

TEST_F(MzRangeStorage, AdjustsHypothesisTestPValuesAndKeepsTheRawOnes) {
  const auto samplePositions = positions({10, 20, 30, 40});
  test::SignalLog signals(storage());
  // The values are raw p-values in the order of the positions, not sorted; the adjusted ones must
  // come back in this same order.
  const auto range =
      storage().addHypothesisTestMzRange(*samplePositions, {0.01, 0.04, 0.03, 0.2}, ObjectName("Test"), 0.05);
  const std::string id = range->getId();
  EXPECT_EQ(range->getType(), "HypothesisTestMzRange");
  EXPECT_THAT(signals.entries(), ElementsAre("added HypothesisTestMzRange " + id));
  // Ranks 1 to 4 hold 0.01, 0.03, 0.04, 0.2 (as floats): 0.04 · 4/3 lowers 0.03 · 4/2, 0.01 · 4 = 0.04.
  const auto adjusted = range->getValues();
  ASSERT_EQ(adjusted.size(), 4u);
  EXPECT_NEAR(adjusted[0], 0.04, 1e-7);
  EXPECT_NEAR(adjusted[1], 0.16 / 3, 1e-7);
  EXPECT_NEAR(adjusted[2], 0.16 / 3, 1e-7);
  EXPECT_NEAR(adjusted[3], 0.2, 1e-7);
  // The storage answers the raw values as stored, whereas the range itself answers the adjusted
  // ones.
  EXPECT_THAT(storage().getValues(*range),
              ElementsAre(mzRangeFloat(0.01), mzRangeFloat(0.04), mzRangeFloat(0.03), mzRangeFloat(0.2)));
  // The selection uses the adjusted values: 0.16 / 3 is about 0.053 and reaches 0.05, although the
  // raw 0.04 and 0.03 lie below it.
  EXPECT_EQ(range->getIndices(), (Indices{1, 2, 3}));
  range->setThresholdMode(0);
  EXPECT_EQ(range->getIndices(), (Indices{0}));
  range->setThresholdMode(1);
  // Never joined.
  EXPECT_FALSE(range->getJoinConsecutiveBins());
  EXPECT_THAT([&] { range->setJoinConsecutiveBins(true); },
              testing::ThrowsMessage<TavriException>(
                  testing::StrEq("hypothesisTest-MzRange should not change this (Join Consecutive Bins = false).")));
  // Three neighbouring bins stay three intervals, where a threshold range would by default join
  // them into one.
  EXPECT_THAT(mzRangeBounds(range->getIntervals()),
              ElementsAre(std::make_pair(20.0, 20.0), std::make_pair(30.0, 30.0), std::make_pair(40.0, 40.0)));
  // No cap at 1: 0.75 · 2 = 1.5 stays above 1.
  const auto small = storage().addHypothesisTestMzRange(*positions({1, 2}), {0.75, 1.5}, ObjectName("Small"), 0.5);
  // The larger p-value gives 1.5 · 2/2 = 1.5 as well, so both entries are equal.
  EXPECT_THAT(small->getValues(), ElementsAre(1.5, 1.5));
  EXPECT_EQ(h5py("print(h5py.File(sys.argv[1], 'r')['MzRanges/" + id + "'].attrs['type'][0].decode())\n"),
            "HypothesisTestMzRange\n");
}

TEST_F(MzRangeStorage, KeepsCorrelationsWithSignificantPValuesOnly) {
  const auto samplePositions = positions({10, 20, 30, 40});
  test::SignalLog signals(storage());
  // p-values and their threshold exactly representable: 0.25 at the threshold is dropped.
  const auto range = storage().addCorrelationMzRange(
      *samplePositions, {0.9, 0.8, 0.1, 0.95}, {0.0625, 0.25, 0.0625, 0.125}, ObjectName("Correlated"), 0.5, 0.25, 1);
  const std::string id = range->getId();
  // Creation reports a change before the addition, and under the type name of the threshold range;
  // listeners meet the id in that order.
  EXPECT_THAT(signals.entries(), ElementsAre("changed ThresholdMzRange " + id, "added CorrelationMzRange " + id));
  EXPECT_EQ(range->getType(), "CorrelationMzRange");
  EXPECT_EQ(range->getIndices(), (Indices{0, 3}));
  EXPECT_EQ(range->getPValueThreshold(), 0.25);
  EXPECT_THAT(range->getPValues(), ElementsAre(0.0625, 0.25, 0.0625, 0.125));
  // Raising the limit to 0.5 lets in index 1 with its p-value of 0.25; index 2 stays out because
  // its value 0.1 is too small.
  HDF5StorageTestAccess::setPValueThreshold(storage(), *range, 0.5);
  EXPECT_EQ(range->getIndices(), (Indices{0, 1, 3}));
  EXPECT_EQ(h5py("g = h5py.File(sys.argv[1], 'r')['MzRanges/" + id +
                 "']\n"
                 "print(sorted(g.keys()), g['pValues'].dtype, g['thresholdMode'][0], g.attrs['type'][0].decode())\n"),
            "['SamplePositionsId', 'Values', 'pValueThreshold', 'pValues', 'threshold', 'thresholdMode'] float32 1 "
            "CorrelationMzRange\n");
}

TEST_F(MzRangeStorage, ListsTheKindsInTheirOrder) {
  const auto samplePositions = positions({10, 20});
  // Added in the reverse of the expected order, so that a listing by time of creation would fail.
  storage().addHypothesisTestMzRange(*samplePositions, {0.1, 0.2}, ObjectName("H"), 0.05);
  storage().addCorrelationMzRange(*samplePositions, {0.1, 0.2}, {0.1, 0.2}, ObjectName("C"), 0.5, 0.05, 1);
  storage().addThresholdMzRange(*samplePositions, {0.1, 0.2}, ObjectName("T"), 0.5);
  storage().addPeakList(*samplePositions, {0}, ObjectName("P"));
  // A plain range without any interval is accepted and listed like the others.
  storage().addMzRange({}, ObjectName("M"));
  const auto kinds = [this] {
    std::vector<std::string> types;
    for (const auto& range : storage().getMzRanges())
      types.push_back(range->getType() + " " + range->getName().toString());
    return types;
  };
  const std::vector<std::string> expected = {"MzRange M", "PeakList P", "ThresholdMzRange T", "CorrelationMzRange C",
                                             "HypothesisTestMzRange H"};
  EXPECT_EQ(kinds(), expected);
  // The order must also hold when the ranges are loaded from the file.
  reopen();
  EXPECT_EQ(kinds(), expected);
}

TEST_F(MzRangeStorage, ARangeWhoseSamplePositionsAreGoneFailsToReadThem) {
  const auto samplePositions = positions({10, 20});
  const auto range = storage().addPeakList(*samplePositions, {0}, ObjectName("P"));
  // The id is taken before the removal, as the message expected below contains it.
  const std::string positionsId = samplePositions->getId();
  storage().removeObject(*samplePositions);
  // The range looks its positions up by id when asked. The pointer still held by this test does
  // not help, so the lookup throws instead of returning null.
  EXPECT_THAT([&] { range->getSamplePositions(); },
              testing::ThrowsMessage<TavriException>(testing::StrEq("HDF5Storage cache miss for id: " + positionsId)));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5

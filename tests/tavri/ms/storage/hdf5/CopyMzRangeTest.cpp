/*
 * Tests copying m/z ranges from one open project into another through copyMzRange() of the target
 * storage. The fixture opens two empty projects and puts sample positions at 10, 20, 30 and 40
 * into the source; each test builds one kind of range on them, copies it and compares settings,
 * values and meta data with the original. A peak list arrives as a plain range, while threshold,
 * hypothesis test and correlation ranges keep their type. The threshold test also follows the
 * sample positions, which are copied along between projects but shared within one.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/SamplePositions.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;

class CopyMzRange : public testing::Test {
protected:
  // The initialisers use dir_, which works because dir_ is declared before both projects; members
  // are initialised in the order of declaration, not of this list.
  CopyMzRange()
      : source_(test::openProject(test::TestProject(dir_.file("source.tvl")).write())),
        target_(test::openProject(test::TestProject(dir_.file("target.tvl")).write())) {
    positions_ = source().addSamplePositions(ObjectName("Axis"), {10, 20, 30, 40});
    positions_->setMetaValue("Tool/Name", "Peak picking");
  }

  IStorage& source() { return *source_.storage; }
  IStorage& target() { return *target_.storage; }

  // The meta values every copy carries: the source's own (but its type), and where it came from.
  void expectCopiedMeta(const StorageObject& original, const StorageObject& copy) {
    EXPECT_EQ(copy.getMetaValue("name"), original.getMetaValue("name"));
    EXPECT_EQ(copy.getMetaValue("Date"), original.getMetaValue("Date"));
    // The origin is kept as two meta values, the file name of the source storage and the id there,
    // since the copy has an id of its own.
    EXPECT_EQ(copy.getMetaValue("Copied from storage"), original.getStorage()->getFileName());
    EXPECT_EQ(copy.getMetaValue("Copied from ID"), original.getId());
  }

  test::TempDir dir_;
  test::OpenedProject source_;
  test::OpenedProject target_;
  std::shared_ptr<SamplePositions> positions_;
};

TEST_F(CopyMzRange, MakesAPeakListAPlainRange) {
  const auto peakList = source().addPeakList(*positions_, {0, 1, 3}, ObjectName("Peaks"));
  peakList->setMetaValue("Tool/Name", "Peak picking");
  // A fixed date far from the time of the run shows that the copy keeps the original's date and
  // does not get a new one.
  peakList->setMetaValue("Date", "16-02-29 12:00:00");
  const auto copy = target().copyMzRange(*peakList);
  EXPECT_EQ(copy->getType(), "MzRange");
  EXPECT_EQ(copy->getMetaValue("type"), "MzRange");
  EXPECT_EQ(copy->getMetaValue("Tool/Name"), "Peak picking");
  EXPECT_EQ(copy->getMetaValue("Date"), "16-02-29 12:00:00");
  const auto intervals = copy->getIntervals();
  // Indices 0 and 1 are neighbours and join into one interval that ends at 20. Index 3 stands
  // apart, since 2 is missing, and its interval starts at 40.
  ASSERT_EQ(intervals.size(), 2u);
  EXPECT_EQ(intervals[0].upper(), 20.0);
  EXPECT_EQ(intervals[1].lower(), 40.0);
  expectCopiedMeta(*peakList, *copy);
}

TEST_F(CopyMzRange, CopiesAThresholdRangeWithItsSettingsAndSamplePositions) {
  const auto range = source().addThresholdMzRange(*positions_, {0.1, 0.9, 0.2, 0.8}, ObjectName("Intense"), 0.5);
  range->setThresholdMode(0);
  range->setJoinConsecutiveBins(false);
  test::SignalLog signals(target());
  const auto copy = std::dynamic_pointer_cast<ThresholdMzRange>(target().copyMzRange(*range));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getType(), "ThresholdMzRange");
  EXPECT_EQ(copy->getThresholdMode(), 0);
  EXPECT_FALSE(copy->getJoinConsecutiveBins());
  EXPECT_EQ(copy->getIndices(), range->getIndices());
  expectCopiedMeta(*range, *copy);
  const auto copiedPositions = copy->getSamplePositions();
  EXPECT_NE(copiedPositions->getId(), positions_->getId());
  EXPECT_EQ(copiedPositions->getStorage().get(), &target());
  EXPECT_EQ(copiedPositions->getMetaValue("Tool/Name"), "Peak picking");
  expectCopiedMeta(*positions_, *copiedPositions);
  // The sample positions have to be announced before the range that is built on them, so their
  // signal must be the first one.
  EXPECT_EQ(signals.entries().front(), "added SamplePositions " + copiedPositions->getId());

  // Within one project the sample positions are shared.
  const auto sameFile = std::dynamic_pointer_cast<ThresholdMzRange>(source().copyMzRange(*range));
  EXPECT_EQ(sameFile->getSamplePositions(), positions_);
}

TEST_F(CopyMzRange, CopiesTheRawPValuesOfAHypothesisTest) {
  const auto range = source().addHypothesisTestMzRange(*positions_, {0.01, 0.04, 0.03, 0.2}, ObjectName("T"), 0.05);
  range->setThresholdMode(0);
  const auto copy = std::dynamic_pointer_cast<HypothesisTestMzRange>(target().copyMzRange(*range));
  ASSERT_TRUE(copy);
  // Compared in two ways: as the storages hold the values, and as the range objects return them.
  EXPECT_EQ(target().getValues(*copy), source().getValues(*range));
  EXPECT_EQ(copy->getValues(), range->getValues());
  EXPECT_EQ(copy->getThresholdMode(), 0);
  // Three of the four p-values (0.01, 0.04 and 0.03) lie below 0.05, yet only index 0 is selected.
  // The threshold is thus not applied to the raw values directly, and the copy must come to the
  // same selection.
  EXPECT_EQ(copy->getIndices(), (std::vector<std::uint64_t>{0}));
}

TEST_F(CopyMzRange, CopiesACorrelationWithItsPValues) {
  const auto range = source().addCorrelationMzRange(*positions_, {0.9, 0.8, 0.1, 0.95}, {0.0625, 0.25, 0.0625, 0.125},
                                                    ObjectName("C"), 0.5, 0.25, 1);
  range->setJoinConsecutiveBins(false);
  const auto copy = std::dynamic_pointer_cast<CorrelationMzRange>(target().copyMzRange(*range));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getPValues(), range->getPValues());
  EXPECT_EQ(copy->getPValueThreshold(), 0.25);
  EXPECT_FALSE(copy->getJoinConsecutiveBins());
  // Both thresholds count. Index 2 fails with its correlation of 0.1 against 0.5; index 1 has a
  // correlation of 0.8, but its p-value of 0.25 only equals the limit. Indices 0 and 3 pass both.
  // The p-values are powers of two, so the comparison at the limit is exact.
  EXPECT_THAT(copy->getIndices(), ElementsAre(0u, 3u));
  // The copy adds a single range to the target, with no helper range left beside it.
  EXPECT_EQ(target().getMzRanges().size(), 1u);
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5

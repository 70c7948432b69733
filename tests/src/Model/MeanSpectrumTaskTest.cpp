/*
 * Runs a mean spectrum task on a small project and checks which mean spectra it adds, their
 * values, and what happens when it is cancelled, its region is deleted or the project is reopened.
 * A case sets up its regions first, starts recording where it counts additions, and then hands the
 * task to runOnTaskProcessor. The order of additions comes from the model's storageUpdated signal,
 * the numbers from getMeanSpectrum, where nullptr asks for the spectrum without normalisation.
 * Recording and signal spies must be in place before the run, or they miss what it announces.
 */
#include "src/Model/MeanSpectrumTask.h"

#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/src/Model/RegionTestProject.h"

namespace {

using testing::ElementsAre;

class MeanSpectrumTaskTest : public tavri::test::RegionTestProject {
protected:
  // Ids of the mean spectra the project announced, in order.
  void recordAddedMeanSpectra() {
    // Records from this call on, so a test calls it after its own setup. A mean spectrum stored
    // earlier, such as the one OnlyTheMissingMeanSpectraAreAdded keeps, does not appear in added_.
    QObject::connect(&model_, &TavriLabModel::storageUpdated,
                     [this](std::string id, std::string type, TavriLabModel::StorageUpdateType kind) {
                       if (type == "MeanSpectrum" && kind == TavriLabModel::ADDED) added_.push_back(id);
                     });
  }
  // The normalisation ids of the announced mean spectra ("" for none).
  std::vector<std::string> addedNormalizations() {
    std::vector<std::string> ids;
    for (const auto& id : added_) {
      // The cast result is used without a check: each id must still be in the storage, and the
      // type filter in recordAddedMeanSpectra keeps ids of other object types out.
      ids.push_back(std::dynamic_pointer_cast<tavri::ms::MeanSpectrum>(storage_->getObject(id))->getNormalizationId());
    }
    return ids;
  }
  // The project's normalisation ids in its own order.
  std::vector<std::string> projectNormalizations() {
    std::vector<std::string> ids;
    for (const auto& normalization : storage_->getNormalizations()) ids.push_back(normalization->getId());
    return ids;
  }

  std::vector<std::string> added_;
};

// Region {0, 1} of the spectra {2, 4} and {6, 8}. Without normalisation: mean {4, 6}, sample
// variance {8, 8}, skyline {6, 8}. TIC divides by 2 and 4: {1, 2} and {1.5, 2}, so mean
// {1.25, 2}, variance {0.125, 0}, skyline {1.5, 2}. RMS divides by 4 and 2: {0.5, 1} and
// {3, 4}: mean {1.75, 2.5}, variance {3.125, 4.5}, skyline {3, 4}.
// One per normalisation in the project's order, then the one without.
TEST_F(MeanSpectrumTaskTest, TwoNormalisationsGiveThreeMeanSpectraInTheirOrder) {
  const auto tic = addTic();
  const auto rms = addRms();
  const auto region = addRegion("Tumour", {0, 1});
  recordAddedMeanSpectra();
  auto task = std::make_shared<MeanSpectrumTask>(region);
  EXPECT_EQ(task->getName(), "Mean spectrum for Tumour");
  EXPECT_EQ(task->getRegionId(), region->getId());
  QSignalSpy finishedWork(&task->callback, &QtCallback::finishedWork);

  tavri::test::runOnTaskProcessor(task);

  EXPECT_EQ(finishedWork.count(), 1);
  // Read from the storage, so the test does not rely on TIC preceding RMS just because it was
  // added first.
  auto expected = projectNormalizations();
  // The spectrum without normalisation comes last, which makes three entries for two
  // normalisations.
  expected.push_back("");
  EXPECT_EQ(addedNormalizations(), expected);
  const auto plain = region->getMeanSpectrum(nullptr);
  ASSERT_TRUE(plain);
  EXPECT_THAT(plain->getIntensities(), ElementsAre(4, 6));
  EXPECT_THAT(plain->getVariances(), ElementsAre(8, 8));
  EXPECT_THAT(plain->getSkyline(), ElementsAre(6, 8));
  const auto byTic = region->getMeanSpectrum(tic);
  ASSERT_TRUE(byTic);
  EXPECT_THAT(byTic->getIntensities(), ElementsAre(1.25, 2));
  // Sample variance divides by n - 1, here 1: (1 - 1.25)² + (1.5 - 1.25)² = 0.125 in the first
  // channel, and 0 in the second, where both spectra hold 2. These values are exact in binary, so
  // no tolerance is needed.
  EXPECT_THAT(byTic->getVariances(), ElementsAre(0.125, 0));
  EXPECT_THAT(byTic->getSkyline(), ElementsAre(1.5, 2));
  const auto byRms = region->getMeanSpectrum(rms);
  ASSERT_TRUE(byRms);
  EXPECT_THAT(byRms->getIntensities(), ElementsAre(1.75, 2.5));
  EXPECT_THAT(byRms->getVariances(), ElementsAre(3.125, 4.5));
  EXPECT_THAT(byRms->getSkyline(), ElementsAre(3, 4));
}

// A region's task leaves the project's attributes out of its snapshot; a value of an attribute
// needs them there, and gets the mean spectrum of its regions' spots all the same.
TEST_F(MeanSpectrumTaskTest, ARegionAndAnAttributeValueGetTheSameMeanSpectrum) {
  const auto region = addRegion("Tumour", {0, 1});
  const auto attribute = storage_->addAttributeRegion(tavri::ms::ObjectName("Organ"), 0);
  const auto value = storage_->addAttributeValueRegion(*attribute, tavri::ms::ObjectName("Liver"));
  // The value holds this one region, so its spots are {0, 1} as well and both runs must give the
  // same numbers.
  ASSERT_TRUE(value->addRegion(region));
  // Counted before the first run and compared after both, to show that working with a snapshot
  // leaves the project's own attributes as they were.
  const auto attributes = storage_->getAttributeRegions().size();
  for (const std::shared_ptr<tavri::ms::AbstractRegion>& shown :
       std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>{region, value}) {
    tavri::test::runOnTaskProcessor(std::make_shared<MeanSpectrumTask>(shown));
    const auto plain = shown->getMeanSpectrum(nullptr);
    // The name tells which of the two passes failed, since both run the same checks.
    ASSERT_TRUE(plain) << shown->getName().toString();
    EXPECT_THAT(plain->getIntensities(), ElementsAre(4, 6));
    EXPECT_THAT(plain->getSkyline(), ElementsAre(6, 8));
  }
  EXPECT_EQ(storage_->getAttributeRegions().size(), attributes);
}

TEST_F(MeanSpectrumTaskTest, OnlyTheMissingMeanSpectraAreAdded) {
  addTic();
  addRms();
  const auto region = addRegion("Tumour", {0, 1});
  // Values no calculation gives: kept, not replaced.
  const auto kept = storage_->addMeanSpectrum(*region, nullptr, {9, 9}, {0, 0}, {9, 9},
                                              tavri::ms::ObjectName("MeanSpectrum"), region->getSpots());
  recordAddedMeanSpectra();

  tavri::test::runOnTaskProcessor(std::make_shared<MeanSpectrumTask>(region));

  // No trailing "" is expected here, unlike in the first test: the spectrum without normalisation
  // exists already, so just the TIC and RMS ones are announced.
  EXPECT_EQ(addedNormalizations(), projectNormalizations());
  ASSERT_TRUE(region->getMeanSpectrum(nullptr));
  EXPECT_EQ(region->getMeanSpectrum(nullptr)->getId(), kept->getId());
  EXPECT_THAT(region->getMeanSpectrum(nullptr)->getIntensities(), ElementsAre(9, 9));
}

TEST_F(MeanSpectrumTaskTest, SubRegionsGetTheMeanSpectraTheCalculationMadeForThem) {
  const auto outer = addRegion("Outer", {0, 1, 2});
  const auto inner = outer->createSubRegion("Inner", tavri::ms::SpotList({0, 1}));
  recordAddedMeanSpectra();

  tavri::test::runOnTaskProcessor(std::make_shared<MeanSpectrumTask>(outer));

  // One for the outer region and one for the inner, although the task was given the outer one
  // alone. The project has no normalisation, so each gets just the plain spectrum.
  EXPECT_EQ(added_.size(), 2u);
  ASSERT_TRUE(inner->getMeanSpectrum(nullptr));
  EXPECT_THAT(inner->getMeanSpectrum(nullptr)->getIntensities(), ElementsAre(4, 6));
  // {2, 4}, {6, 8}, {1, 1}: mean {3, 13 / 3}, stored in single precision.
  ASSERT_TRUE(outer->getMeanSpectrum(nullptr));
  // 13 / 3 has no exact binary form, and rounding it to float moves it by less than 1e-6, hence
  // the tolerance on this element alone.
  EXPECT_THAT(outer->getMeanSpectrum(nullptr)->getIntensities(), ElementsAre(3, testing::DoubleNear(13.0 / 3, 1e-6)));
}

TEST_F(MeanSpectrumTaskTest, ACancelledTaskAddsNothingAndReportsNoCompletion) {
  addTic();
  const auto region = addRegion("Tumour", {0, 1});
  recordAddedMeanSpectra();
  auto task = std::make_shared<MeanSpectrumTask>(region);
  QSignalSpy finishedWork(&task->callback, &QtCallback::finishedWork);
  // Cancelled before the run starts, so the outcome does not depend on timing.
  task->callback.setCancelled(true);

  tavri::test::runOnTaskProcessor(task);

  EXPECT_EQ(finishedWork.count(), 0);
  EXPECT_TRUE(added_.empty());
  EXPECT_FALSE(region->getMeanSpectrum(nullptr));
  // Two are still open: TIC and the spectrum without normalisation.
  EXPECT_THAT(region->getNormalizationsWithoutMeanSpectrum(), testing::SizeIs(2));
}

TEST_F(MeanSpectrumTaskTest, ARegionDeletedWhileTheTaskWaitsGetsNothing) {
  const auto region = addRegion("Tumour", {0, 1});
  auto task = std::make_shared<MeanSpectrumTask>(region);
  storage_->removeObject(*region);
  recordAddedMeanSpectra();
  QSignalSpy finishedWork(&task->callback, &QtCallback::finishedWork);

  tavri::test::runOnTaskProcessor(task);

  // Unlike a cancelled task, one whose region is gone still reports completion, once, with nothing
  // added.
  EXPECT_EQ(finishedWork.count(), 1);
  EXPECT_TRUE(added_.empty());
}

// However its run ends, a task kept afterwards keeps the project closed: it opens again.
TEST_F(MeanSpectrumTaskTest, AFinishedTaskKeepsNoProjectOpen) {
  for (const bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled ? "cancelled" : "finished");
    const auto region = addRegion("Tumour", {0, 1});
    auto task = std::make_shared<MeanSpectrumTask>(region);
    task->callback.setCancelled(cancelled);
    tavri::test::runOnTaskProcessor(task);
    // The id must stay readable after the run and after the project is closed, since the error
    // message expected below contains it.
    EXPECT_EQ(task->getRegionId(), region->getId());
    // The file name has to be read before storage_ is reset.
    const std::string file = storage_->getFileName();
    // The model and the fixture each hold the storage. Both let go before the file is opened
    // again, so that a reference left in the finished task would show.
    model_.clear();
    storage_.reset();
    storage_ = tavri::ms::storage::hdf5::HDF5Storage::open(file);
    ASSERT_NE(storage_, nullptr);
    model_.setStorage(storage_);
    // A second run has nothing to work on.
    EXPECT_THAT([&] { task->run(); }, testing::ThrowsMessage<std::logic_error>(testing::StrEq(
                                          "The mean spectrum task of region " + task->getRegionId() +
                                          " has run already")));
  }
}

// The constructor does the check, so a null region fails where the task is made and not later on
// the task processor.
TEST(MeanSpectrumTaskConstruction, NeedsARegion) {
  EXPECT_THAT([] { MeanSpectrumTask task(nullptr); },
              testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("A mean spectrum task needs a region")));
}

}  // namespace

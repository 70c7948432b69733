/*
 * Exercises TavriLabModel as the holder of the open project and of the settings that go with it.
 * Setters are checked through signal counts, and the interval settings in both directions between
 * model and project. For setStorage and clear the tests look at what is announced, taken over and
 * let go. Storage changes are followed from a worker thread through the Qt event queue to the
 * model's signals, including a change still queued when the project is replaced.
 */
#include "src/Model/TavriLabModel.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "ProgressReporting/ProgressWorkThreads.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/RegistrationSection.h"
#include "tavri/ms/SpotList.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"


namespace {

using tavri::ms::Quantity;
using tavri::ms::QuantityUnit;
using Mode = tavri::ms::pipeline::IntervalProcessingMode;

class TavriLabModelTest : public testing::Test {
protected:
  // Builds three spectra over two m/z positions, which gives spots 0 to 2. Tests that open two
  // projects pass different names, since both files lie in the same folder.
  std::shared_ptr<tavri::ms::IStorage> project(const std::string& name = "p.tvl") {
    return tavri::test::buildProject(folder_.file(name), {100, 200}, {{1, 2}, {3, 4}, {5, 6}});
  }

  // Declared first and so destroyed last: the folder is still there while the model lets go of its
  // project.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
};

TEST_F(TavriLabModelTest, SettersSignalChangesOnly) {
  QSignalSpy quantiles(&model_, &TavriLabModel::quantilesChanged);
  QSignalSpy fontSize(&model_, &TavriLabModel::plotterFontSizeChanged);
  QSignalSpy spot(&model_, &TavriLabModel::activeSpotChanged);
  // Quantiles and spot repeat what a new model already has, hence no signal; its font size is not
  // 10, hence one.
  model_.setQuantiles(0.05, 0.95);
  model_.setPlotterFontSize(10);
  model_.setActiveSpot(tavri::ms::NO_SPOT);
  EXPECT_EQ(quantiles.count(), 0);
  EXPECT_EQ(fontSize.count(), 1);
  EXPECT_EQ(spot.count(), 0);
  // One changed bound of the pair is enough for a signal. Spot 0 is a real spot, distinct from
  // NO_SPOT, and can be set with no project open.
  model_.setQuantiles(0.05, 0.9);
  model_.setActiveSpot(0);
  EXPECT_EQ(quantiles.count(), 1);
  EXPECT_EQ(spot.count(), 1);
  EXPECT_EQ(model_.getModel(), &model_);
}

TEST_F(TavriLabModelTest, EqualWidthInAnotherUnitIsAChangeAndIsWrittenIntoTheProject) {
  model_.setStorage(project());
  // Sets the starting point before the spies exist. A double holds 0.125 exactly, so neither the
  // comparison nor the stored text suffers from rounding.
  model_.setIntervalWidthAndProcessingMode(Quantity(0.125, QuantityUnit::PERCENT), Mode::MAXIMUM);
  QSignalSpy width(&model_, &TavriLabModel::intervalWidthChanged);
  QSignalSpy mode(&model_, &TavriLabModel::intervalProcessingModeChanged);
  model_.setIntervalWidth(Quantity(0.125, QuantityUnit::PERCENT));
  EXPECT_EQ(width.count(), 0);
  // Same number, other unit: the width counts as changed, while the mode, which was not touched,
  // stays silent.
  model_.setIntervalWidth(Quantity(0.125, QuantityUnit::DALTON));
  EXPECT_EQ(width.count(), 1);
  EXPECT_EQ(mode.count(), 0);
  auto global = model_.getStorage()->getGlobalMetaInformation();
  global.setPath("");
  // The values are stored as text, with unit and mode as numbers: DALTON is written as 1 and
  // MAXIMUM as 0. The next test reads 2 as PPM and 1 as MEAN, so these numbers are part of the
  // project format.
  EXPECT_EQ(global.getValue("IntervalWidth"), "0.125");
  EXPECT_EQ(global.getValue("IntervalWidthMode"), "1");
  EXPECT_EQ(global.getValue("IntervalProcessingMode"), "0");

  // Both values differ from the current ones, so the combined setter sends each signal once: width
  // goes from 1 to 2, mode from 0 to 1.
  model_.setIntervalWidthAndProcessingMode(Quantity(0.5, QuantityUnit::PPM), Mode::MEAN);
  EXPECT_EQ(width.count(), 2);
  EXPECT_EQ(mode.count(), 1);
}

TEST_F(TavriLabModelTest, OpeningReadsTheProjectsIntervalSettings) {
  auto storage = project();
  tavri::ms::MetaInformation settings;
  settings.setValue("IntervalWidth", "20");
  settings.setValue("IntervalWidthMode", "2");
  settings.setValue("IntervalProcessingMode", "1");
  // Written before the project is opened, because setStorage is the step that takes the values
  // over into the model.
  storage->setGlobalMetaInformation(settings);
  QSignalSpy changed(&model_, &TavriLabModel::storageChanged);
  model_.setStorage(storage);
  EXPECT_EQ(model_.getIntervalWidth().getValue(), 20);
  EXPECT_EQ(model_.getIntervalWidth().getUnit(), QuantityUnit::PPM);
  EXPECT_EQ(model_.getIntervalProcessingMode(), Mode::MEAN);
  ASSERT_EQ(changed.count(), 1);
  // Setting the project that is already open is no change and must not signal again.
  model_.setStorage(storage);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(TavriLabModelTest, RegistrationsInitialAndTheLastOther) {
  auto storage = project();
  QSignalSpy registrations(&model_, &TavriLabModel::registrationsChanged);
  model_.setStorage(storage);
  ASSERT_EQ(registrations.count(), 1);
  // The initial registration is reported by its own getter; getRegistration stays null until the
  // project has another one.
  EXPECT_EQ(model_.getRegistration(), nullptr);
  ASSERT_NE(model_.getInitialRegistration(), nullptr);

  const tavri::ms::RegistrationSection section{{0}, tavri::ms::TransformMatrix()};
  storage->addRegistration({section}, tavri::ms::ObjectName("First"));
  storage->addRegistration({section}, tavri::ms::ObjectName("Second"));
  model_.updateRegistrations();
  // The last of the two in the project's order.
  std::string last;
  // Overwrites last on each match, so it ends as the final registration that is not the initial
  // one. Which of the two that is follows from the order of getRegistrations, not from the order
  // of adding.
  for (const auto& registration : storage->getRegistrations()) {
    if (registration->getId() != model_.getInitialRegistration()->getId()) last = registration->getId();
  }
  ASSERT_NE(model_.getRegistration(), nullptr);
  EXPECT_EQ(model_.getRegistration()->getId(), last);
  EXPECT_NE(last, model_.getInitialRegistration()->getId());
}

TEST_F(TavriLabModelTest, ChangesBecomeStorageSignalsOnTheGuiThread) {
  // Qt has to know the enum as a meta type before it can copy it into a queued event.
  qRegisterMetaType<TavriLabModel::StorageUpdateType>("TavriLabModel::StorageUpdateType");
  auto storage = project();
  model_.setStorage(storage);
  std::vector<std::pair<std::string, int>> updates;
  QObject::connect(&model_, &TavriLabModel::storageUpdated,
                   [&](std::string, std::string type, TavriLabModel::StorageUpdateType update) {
                     // Creating a region may report other types as well; they are left out so that
                     // the checks below see region and global updates alone.
                     if (type == "Region" || update == TavriLabModel::GLOBAL) updates.emplace_back(type, update);
                   });
  std::thread worker([&] { storage->getRootRegion()->createSubRegion("Kidney", tavri::ms::SpotList({0})); });
  worker.join();
  // An entry here would mean that the model had emitted on the worker thread instead of waiting
  // for the GUI thread.
  EXPECT_TRUE(updates.empty());
  QCoreApplication::processEvents();
  EXPECT_THAT(updates, testing::Contains(std::make_pair(std::string("Region"), static_cast<int>(TavriLabModel::ADDED))));

  updates.clear();
  // Made on the GUI thread, the change arrives during the call itself, with no processEvents
  // needed.
  storage->globalChange();
  EXPECT_THAT(updates, testing::ElementsAre(std::make_pair(std::string(), static_cast<int>(TavriLabModel::GLOBAL))));
}

TEST_F(TavriLabModelTest, UnknownIdsAreLoggedAloneAndARemovedRegionLinks) {
  model_.setStorage(project());
  tavri::test::LogCapture log;
  // The handlers are called directly with ids the project does not have. There is no name to look
  // up, so the messages carry the bare id, and the update is still announced rather than dropped.
  model_.onStorageObjectChanged("no-such-id", "Region");
  model_.onStorageObjectLinked("no-such-id", "Region", "other-id", "Region");
  EXPECT_THAT(log.messages("TavriLabModel"),
              testing::IsSupersetOf({"emit storageUpdated object: no-such-id type: Region action: CHANGED",
                                     "emit storageUpdated object: no-such-id type: Region parentId: other-id "
                                     "parentType: Region action: LINKED"}));
}

TEST_F(TavriLabModelTest, APreviousProjectNoLongerFeedsTheModel) {
  auto first = project("first.tvl");
  model_.setStorage(first);
  model_.setStorage(project("second.tvl"));
  QSignalSpy updated(&model_, &TavriLabModel::storageUpdated);
  // The first project is still held here and able to signal, so a count of 0 means that the model
  // has stopped listening, not that the project is gone.
  first->globalChange();
  EXPECT_EQ(updated.count(), 0);
}

// A change of the previous project made on a worker is still on its way to the GUI thread when
// the model switches; it must not reach the model after the switch.
TEST_F(TavriLabModelTest, AChangeOfThePreviousProjectStillQueuedIsDropped) {
  qRegisterMetaType<TavriLabModel::StorageUpdateType>("TavriLabModel::StorageUpdateType");
  auto first = project("first.tvl");
  model_.setStorage(first);
  std::thread worker([&] { first->objectChanged("old-id", "Region"); });
  worker.join();
  model_.setStorage(project("second.tvl"));
  // Connected after the switch, so it can see late deliveries alone; processEvents then gives the
  // queued change its chance to arrive.
  QSignalSpy updated(&model_, &TavriLabModel::storageUpdated);
  QCoreApplication::processEvents();
  EXPECT_EQ(updated.count(), 0);

  // Changes of the open project still arrive.
  std::thread current([&] { model_.getStorage()->objectChanged("new-id", "Region"); });
  current.join();
  QCoreApplication::processEvents();
  // The same route with the open project yields one signal. That shows the 0 above comes from
  // dropping the old change and not from a queue that delivers nothing.
  ASSERT_EQ(updated.count(), 1);
  EXPECT_EQ(updated.at(0).at(0).value<std::string>(), "new-id");
}

// The thread kept for a project's image reads ends with the project: the next project's reads
// start on a new thread (a kept one's heap filled up with the freed blocks of the project left).
TEST_F(TavriLabModelTest, LeavingAProjectEndsTheThreadKeptForItsReads) {
  model_.setStorage(project("first.tvl"));
  ProgressWorkThreads& threads = ProgressWorkThreads::shared();
  // Waiting on get ensures the empty task has run; its thread is kept afterwards. Without the
  // lower bound checked next, the zero counts below could pass with no thread ever kept.
  threads.start([] {}).get();
  ASSERT_GE(threads.threadCount(), 1u);
  model_.setStorage(project("second.tvl"));
  EXPECT_EQ(threads.threadCount(), 0u);
  // Starts a thread again, so that clear has one to end just as the switch had.
  threads.start([] {}).get();
  model_.clear();
  EXPECT_EQ(threads.threadCount(), 0u);
}

TEST_F(TavriLabModelTest, ClearClosesTheProject) {
  model_.setStorage(project());
  // The last of the three spots. It gives clear something to reset, and so a reason for the one
  // spot signal.
  model_.setActiveSpot(2);
  QSignalSpy changed(&model_, &TavriLabModel::storageChanged);
  QSignalSpy spot(&model_, &TavriLabModel::activeSpotChanged);
  model_.clear();
  EXPECT_EQ(model_.getStorage(), nullptr);
  EXPECT_EQ(model_.getActiveSpot(), tavri::ms::NO_SPOT);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(spot.count(), 1);
  // Clearing a model that has no project is allowed and announces nothing.
  model_.clear();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(spot.count(), 1);
}

}  // namespace

/*
 * Drives the region models of a central model against a small built project and checks the
 * signals, spectra, queued tasks and bookmarks that follow. Showing a region takes its spectra
 * from the project when they are stored there; otherwise a mean spectrum task is queued, and its
 * result reaches the model through the GUI thread's events. Tests that look at a waiting task
 * therefore hold the worker with a gate first, and wait with an event loop after letting it go.
 * Spots 0 and 1, {2, 4} and {6, 8}, give the expected mean {4, 6} and skyline {6, 8}.
 */
#include "src/Model/RegionModel.h"

#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/tasks/TaskProcessor.h"
#include "src/Model/MeanSpectrumTask.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/src/Model/RegionTestProject.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::ElementsAre;

std::vector<double> regionModelTestValues(const SpectrumModel::Vector& vector) {
  return std::vector<double>(vector.begin(), vector.end());
}

class RegionModelTest : public tavri::test::RegionTestProject {
protected:
  // Tests that read spectrum values or count tasks call this before they show a region, so that
  // the model has spectra to work from.
  void showSpectraGroup() { model_.getSpectraGroupModel().setSpectraGroup(storage_->getSpectraGroups()); }
  // The model is an entry of the central model's region list, which `model_.clear()` empties;
  // tests don't delete the pointer.
  RegionModel* addModel() { return model_.getRegions().add(); }
  // Mean spectrum tasks of the region waiting in the queue.
  static int queuedTasksFor(const std::string& regionId) {
    int count = 0;
    for (const auto& task : TaskProcessor::instance().getQueuedTasks()) {
      // Tasks of another kind cast to null and are skipped, so a gate's own task can't be counted.
      const auto meanSpectrumTask = std::dynamic_pointer_cast<MeanSpectrumTask>(task);
      if (meanSpectrumTask && meanSpectrumTask->getRegionId() == regionId) ++count;
    }
    return count;
  }
  // Both spectra are required, because the waits that use this are followed by checks of the mean
  // and the skyline.
  static bool showsSpectra(RegionModel* region) {
    return !region->getMeanSpectrumModel().isNull() && !region->getSkylineModel().isNull();
  }
};

// The three connections are made before `setRegion` and write into one vector, which is what makes
// the order between different signals visible.
TEST_F(RegionModelTest, ShowingARegionAnnouncesRegionColourThenName) {
  showSpectraGroup();
  const auto region = addRegion("Tumour", {0, 1}, "#00ff00");
  // These are the values spots 0 and 1 give. In the first bin 2 and 6 have the mean 4, the
  // variance (4 + 4) / 1 = 8 and the maximum 6. The null normalisation matches the view, which has
  // none set.
  storage_->addMeanSpectrum(*region, nullptr, {4, 6}, {8, 8}, {6, 8}, tavri::ms::ObjectName("MeanSpectrum"),
                            region->getSpots());
  RegionModel* shown = addModel();
  std::vector<std::string> order;
  QObject::connect(shown, &TemporaryRegionModel::regionChanged, [&] { order.push_back("region"); });
  QObject::connect(shown, &TemporaryRegionModel::colorChanged,
                   [&](const QColor& color) { order.push_back("color " + color.name().toStdString()); });
  QObject::connect(shown, &TemporaryRegionModel::nameChanged, [&] { order.push_back("name"); });

  shown->setRegion(region);

  // The exact list also rules out a repeated signal: a second colour or name announcement would
  // add an element.
  EXPECT_THAT(order, ElementsAre("region", "color #00ff00", "name"));
  EXPECT_EQ(region->getColor(), "#00ff00");
  EXPECT_EQ(shown->getMeanSpectrumModel().getColor(), QColor(Qt::green));
  EXPECT_EQ(shown->getMeanSpectrumModel().getName(), "MeanSpectrum of Tumour");
  EXPECT_THAT(regionModelTestValues(shown->getMeanSpectrumModel().getMzValues()), ElementsAre(100, 101));
  EXPECT_THAT(regionModelTestValues(shown->getMeanSpectrumModel().getIntensities()), ElementsAre(4, 6));
  EXPECT_THAT(regionModelTestValues(shown->getMeanSpectrumModel().getVariances()), ElementsAre(8, 8));
  EXPECT_EQ(shown->getSkylineModel().getName(), "Skyline of Tumour");
  EXPECT_THAT(regionModelTestValues(shown->getSkylineModel().getIntensities()), ElementsAre(6, 8));
  EXPECT_TRUE(shown->getSkylineModel().getVariances().empty());
  EXPECT_EQ(shown->getSkylineModel().getColor(), QColor(Qt::green));
  // The spectrum stored above already serves the view, so there is nothing to calculate.
  EXPECT_EQ(queuedTasksFor(region->getId()), 0);
}

TEST_F(RegionModelTest, SetColorWritesTheColourIntoTheRegionAndItsSpectra) {
  const auto region = addRegion("Tumour", {0, 1}, "#ff0000");
  RegionModel* shown = addModel();
  shown->setRegion(region);
  // The spy starts after `setRegion`, which announces a colour itself, so the count covers
  // `setColor` alone.
  QSignalSpy colour(shown, &TemporaryRegionModel::colorChanged);

  shown->setColor(QColor("#123456"));

  EXPECT_EQ(colour.count(), 1);
  EXPECT_EQ(region->getColor(), "#123456");
  EXPECT_EQ(shown->getMeanSpectrumModel().getColor(), QColor("#123456"));
  EXPECT_EQ(shown->getSkylineModel().getColor(), QColor("#123456"));
  // Setting the colour already shown must stay silent, so the count remains at 1.
  shown->setColor(QColor("#123456"));
  EXPECT_EQ(colour.count(), 1);
}

TEST_F(RegionModelTest, SetColorWithoutARegionAnnouncesButWritesNothing) {
  // This region exists in the project but is not given to the model; its red has to survive the
  // green set below.
  const auto region = addRegion("Tumour", {0, 1}, "#ff0000");
  RegionModel* shown = addModel();
  QSignalSpy colour(shown, &TemporaryRegionModel::colorChanged);
  shown->setColor(Qt::green);
  EXPECT_EQ(colour.count(), 1);
  EXPECT_EQ(region->getColor(), "#ff0000");
}

TEST_F(RegionModelTest, TwoModelsOfOneRegionScheduleOneTaskAndBothShowItsResult) {
  showSpectraGroup();
  addTic();
  addRms();
  const auto region = addRegion("Tumour", {0, 1}, "#0000ff");
  RegionModel* first = addModel();
  RegionModel* second = addModel();
  {
    // While the gate lives the worker can't take the task, so the queue count and the empty
    // spectra don't depend on timing. The end of the block opens it.
    tavri::test::WorkerGate gate;
    first->setRegion(region);
    second->setRegion(region);
    // The second model has to find the first one's waiting task instead of adding its own.
    EXPECT_EQ(queuedTasksFor(region->getId()), 1);
    EXPECT_TRUE(first->getMeanSpectrumModel().isNull());
    // With the region's task still queued, a further check reports false.
    EXPECT_FALSE(first->checkForMeanSpectrumTask(region->getId()));
  }
  tavri::test::runEventsUntil([&] { return showsSpectra(first) && showsSpectra(second); });

  // Two normalisations and none: three mean spectra in the project.
  EXPECT_THAT(region->getNormalizationsWithoutMeanSpectrum(), testing::IsEmpty());
  // No normalisation is chosen, so both models show the plain mean: (2 + 6) / 2 = 4 and (4 + 8) /
  // 2 = 6. The skyline takes the larger value of each bin.
  for (RegionModel* shown : {first, second}) {
    EXPECT_THAT(regionModelTestValues(shown->getMeanSpectrumModel().getIntensities()), ElementsAre(4, 6));
    EXPECT_THAT(regionModelTestValues(shown->getSkylineModel().getIntensities()), ElementsAre(6, 8));
    EXPECT_EQ(shown->getMeanSpectrumModel().getColor(), QColor(Qt::blue));
  }
}

TEST_F(RegionModelTest, SwitchingNormalisationsWhileTheTaskWaitsSchedulesNoSecondOne) {
  showSpectraGroup();
  const auto tic = addTic();
  const auto region = addRegion("Tumour", {0, 1});
  RegionModel* shown = addModel();
  {
    tavri::test::WorkerGate gate;
    shown->setRegion(region);
    // Each switch asks for a spectrum the project doesn't have yet. The last one leaves TIC
    // chosen, which decides the values shown once the task is done.
    model_.getSpectraGroupModel().setNormalization(tic);
    model_.getSpectraGroupModel().setNormalization(nullptr);
    model_.getSpectraGroupModel().setNormalization(tic);
    EXPECT_EQ(queuedTasksFor(region->getId()), 1);
  }
  tavri::test::runEventsUntil([&] { return showsSpectra(shown); });
  // TIC divides {2, 4} and {6, 8} by 2 and 4: mean {1.25, 2}.
  EXPECT_THAT(regionModelTestValues(shown->getMeanSpectrumModel().getIntensities()), ElementsAre(1.25, 2));

  // The same task has also stored the spectrum without normalisation, so switching back shows it
  // at once, with no events run and nothing queued.
  model_.getSpectraGroupModel().setNormalization(nullptr);
  EXPECT_THAT(regionModelTestValues(shown->getMeanSpectrumModel().getIntensities()), ElementsAre(4, 6));
  EXPECT_EQ(queuedTasksFor(region->getId()), 0);
}

TEST_F(RegionModelTest, UpdateRecalculatesAMeanSpectrumRemovedFromTheProject) {
  showSpectraGroup();
  const auto region = addRegion("Tumour", {0, 1});
  // {9, 9} differs on purpose from the {4, 6} the spots give, so a stored spectrum can be told
  // from a recalculated one.
  const auto stored = storage_->addMeanSpectrum(*region, nullptr, {9, 9}, {0, 0}, {9, 9},
                                                tavri::ms::ObjectName("MeanSpectrum"), region->getSpots());
  RegionModel* shown = addModel();
  shown->setRegion(region);
  EXPECT_THAT(regionModelTestValues(shown->getMeanSpectrumModel().getIntensities()), ElementsAre(9, 9));
  {
    tavri::test::WorkerGate gate;
    // The gate is already closed here, so the task that `update` schedules is still waiting when
    // it is counted.
    storage_->removeObject(*stored);
    EXPECT_TRUE(shown->update());
    EXPECT_TRUE(shown->getMeanSpectrumModel().isNull());
    EXPECT_EQ(queuedTasksFor(region->getId()), 1);
  }
  tavri::test::runEventsUntil([&] { return showsSpectra(shown); });
  EXPECT_THAT(regionModelTestValues(shown->getMeanSpectrumModel().getIntensities()), ElementsAre(4, 6));
}

TEST_F(RegionModelTest, ACancelledTaskLeavesTheSpectraEmpty) {
  showSpectraGroup();
  const auto region = addRegion("Tumour", {0, 1});
  RegionModel* shown = addModel();
  // This gate spans the whole test and is opened by hand: the task has to be cancelled before the
  // worker can start it.
  tavri::test::WorkerGate gate;
  shown->setRegion(region);
  // An assertion rather than an expectation, because the next line takes the last element of the
  // queue.
  ASSERT_EQ(queuedTasksFor(region->getId()), 1);
  const std::shared_ptr<Task> task = TaskProcessor::instance().getQueuedTasks().back();
  task->callback.setCancelled(true);

  // Opening the gate inside the callback matters: `runUntilFinished` connects to the finished
  // signal before it calls this, so the end can't be missed.
  tavri::test::runUntilFinished(task, [&] { gate.open(); });

  EXPECT_TRUE(shown->getMeanSpectrumModel().isNull());
  EXPECT_FALSE(region->getMeanSpectrum(nullptr));
}

TEST_F(RegionModelTest, BookmarkKeepsIdAndColour) {
  const auto region = addRegion("Tumour", {0, 1}, "#00ff00");
  RegionModel* saved = addModel();
  // The name is the key of the bookmark's group, so the model that restores it below has to carry
  // the same one.
  saved->setName("00000");
  saved->setRegion(region);
  tavri::ms::MetaInformation state;
  saved->saveState(state);
  state.enterGroup("00000");
  EXPECT_EQ(state.getValue("ID"), region->getId());
  EXPECT_EQ(state.getValue("Color"), "#00ff00");
  // Changing the saved colour shows that restoring applies the bookmark's colour, and writes it
  // into the region, rather than keeping the region's green.
  state.setValue("Color", "#abcdef");
  // Leaves the group again so that `restoreState` starts from the level at which `saveState`
  // wrote.
  state.leaveGroup();

  RegionModel* restored = addModel();
  restored->setName("00000");
  tavri::test::ScriptedPrompts prompts;
  restored->restoreState(state);
  EXPECT_TRUE(prompts.boxes().empty());
  EXPECT_EQ(restored->getId(), region->getId());
  EXPECT_EQ(restored->getColor(), QColor("#abcdef"));
  EXPECT_EQ(region->getColor(), "#abcdef");
}

TEST_F(RegionModelTest, BookmarkOfADeletedRegionWarnsAndShowsNone) {
  const auto region = addRegion("Tumour", {0, 1}, "#00ff00");
  // Copied while the region is still in the project; the expected message quotes it.
  const std::string id = region->getId();
  RegionModel* shown = addModel();
  shown->setName("00000");
  shown->setRegion(region);
  tavri::ms::MetaInformation state;
  shown->saveState(state);
  shown->clear();
  storage_->removeObject(*region);

  tavri::test::ScriptedPrompts prompts;

  // The answer is scripted before the restore, since the message box appears during that call.
  prompts.answer(QMessageBox::Ok);
  shown->restoreState(state);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, QString::fromStdString("Failed to load Region " + id));
  EXPECT_TRUE(shown->isNull());
}

// A bookmark with no ID is a valid state, unlike one whose region is gone: it restores to an empty
// model without any message.
TEST_F(RegionModelTest, BookmarkWithoutARegionKeepsOnlyTheColour) {
  RegionModel* shown = addModel();
  shown->setName("00000");
  tavri::ms::MetaInformation state;
  shown->saveState(state);
  state.enterGroup("00000");
  EXPECT_FALSE(state.hasValue("ID"));
  EXPECT_EQ(state.getValue("Color"), "#ff0000");
  state.leaveGroup();
  tavri::test::ScriptedPrompts prompts;
  shown->restoreState(state);
  EXPECT_TRUE(prompts.boxes().empty());
  EXPECT_TRUE(shown->isNull());
}

}  // namespace

namespace {

TEST_F(RegionModelTest, TheCentralModelRefreshesAndClearsBothRegionLists) {
  const auto region = addRegion("Tumour", {0, 1}, "#00ff00");
  RegionModel* shown = addModel();
  TemporaryRegionModel* selected = model_.getSelectedRegions().add();
  shown->setRegion(region);
  selected->setRegion(region);

  // The colour is set on the region itself, past both models, and is expected in them after
  // `updateRegionModels`.
  region->setColor("#0000ff");
  model_.updateRegionModels();
  EXPECT_EQ(shown->getColor(), QColor(Qt::blue));
  EXPECT_EQ(selected->getColor(), QColor(Qt::blue));

  // Updating after the removal empties the two models but is not what removes them from their
  // lists; `clear` is checked for that below.
  storage_->removeObject(*region);
  model_.updateRegionModels();
  EXPECT_TRUE(shown->isNull());
  EXPECT_TRUE(selected->isNull());

  model_.clear();
  EXPECT_TRUE(model_.getRegions().isEmpty());
  EXPECT_TRUE(model_.getSelectedRegions().isEmpty());
}

}  // namespace

/*
 * Checks how a module's task behaves between OK and its result: it works on the project as it was
 * at OK, it can be taken out of the queue, and it runs with or without normalization. To get in
 * between, the fixture occupies the worker with a gate task that waits on a future. A test closes
 * the gate, schedules a segmentation, edits the project or removes the task, and then opens the
 * gate and waits.
 */
#include "src/Modules/ModuleTask.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Modules/ModuleSegmentation.h"
#include "src/Modules/MzRangeSelector.h"
#include "src/Modules/TaskProcessorOverview.h"
#include "src/Modules/TaskProgressWidget.h"
#include "Common/tasks/TaskProcessor.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "tests/src/Modules/ModuleTestProject.h"
#include "tests/src/Modules/TestModuleTask.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace tavri::test {
namespace {

using testing::IsEmpty;

// The gate is optional. Tests that do not close it simply run the segmentation.
class ModuleTaskTest : public ModuleTestProject {
protected:
  // Opens a gate that a failed assertion left closed; otherwise the worker would wait on the
  // future for ever. It has to happen before the base fixture is torn down.
  void TearDown() override {
    if (!gateOpened_) openGate();
    ModuleTestProject::TearDown();
  }

  /// Keeps the worker busy until openGate, so that what is scheduled now waits in the queue.
  void closeGate() {
    // The task holds its own copy of the shared future, so waiting does not reach back into the
    // fixture.
    gate_ = std::make_shared<TestModuleTask>(storage_, [released = released_](TestModuleTask&) { released.wait(); });
    gateOpened_ = false;
    TaskProcessor::instance().schedule(gate_);
    // Waits until the worker has really taken the gate task. Only then is a task scheduled next
    // sure to queue up behind it.
    tasks_.waitStarted(gate_);
  }
  // A promise can be set only once and throws the second time, so a test can open the gate a
  // single time; the flag keeps TearDown from doing it again.
  void openGate() {
    gateOpened_ = true;
    release_.set_value();
  }
  /// A k-means segmentation of A's spectra into 2 classes, named "seg", scheduled.
  std::shared_ptr<Task> segmentA(bool withTic = false) {
    // The dialog lives only inside this helper. The task goes on after the dialog is destroyed.
    ModuleSegmentation dialog(&model_, nullptr);
    show(dialog);
    typeResultName(dialog, "seg");
    checkRegion(*dialog.findChild<RegionTreeWidget*>("regionTree"), "A");
    choose(*dialog.findChild<MzRangeSelector*>("mzRangeSelector"), "Six");
    choose(*dialog.findChild<StorageObjectComboBox*>("normalizationBox"), withTic ? "TIC" : "");
    chooseItem(*dialog.findChild<QComboBox*>("methodBox"), "k-Means");
    auto* classes = dialog.findChild<QSpinBox*>("classesBox");
    QTest::keyClick(classes, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(classes, "2");
    const std::size_t before = tasks_.scheduled().size();
    pressOk(dialog);
    EXPECT_EQ(tasks_.scheduled().size(), before + 1);
    return tasks_.scheduled().empty() ? nullptr : tasks_.scheduled().back();
  }
  std::shared_ptr<ms::Labels> storedSegmentation() {
    const auto found = objectsNamed("seg");
    // Null for no result and also for several, so callers that assert on the pointer check for
    // exactly one.
    if (found.size() != 1) return nullptr;
    auto labels = std::dynamic_pointer_cast<ms::Labels>(found[0]);
    if (labels) labels->load();
    return labels;
  }
  ms::SpotList labelledSpots(const ms::Labels& labels) const {
    ms::SpotList spots;
    for (std::uint64_t spot = 0; spot < kSide * kSide; ++spot) {
      if (labels.getLabel(spot) != ms::Labels::kNoLabel) spots.add({spot});
    }
    return spots;
  }

  ScriptedPrompts prompts_;
  TaskRecorder tasks_;
  // The order matters: released_ is initialised from release_, which must exist by then.
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
  std::shared_ptr<Task> gate_;
  // True from the start, because a test that does not close the gate leaves nothing for TearDown
  // to open.
  bool gateOpened_ = true;
};

// Renamed (false) or deleted (true) after OK.
class ModuleTaskSnapshot : public ModuleTaskTest, public testing::WithParamInterface<bool> {};

TEST_P(ModuleTaskSnapshot, AnEditAfterOkDoesNotChangeWhatTheRunReads) {
  // Spots, hash and id are copied before the edit, since afterwards the region is renamed or gone
  // and could not serve as the reference.
  const ms::SpotList spotsOfA = a_->getSpots();
  const std::string hashOfA = a_->getHash();
  const std::string idOfA = a_->getId();
  closeGate();
  auto task = segmentA();
  ASSERT_TRUE(task);
  // The edit falls between OK and the start of the run, because the segmentation still waits
  // behind the gate.
  if (GetParam()) {
    storage_->removeObject(*a_);
  } else {
    a_->setName("Renamed");
  }
  openGate();
  tasks_.waitFinished(task);

  const auto labels = storedSegmentation();
  ASSERT_TRUE(labels) << "the result is in the project itself";
  EXPECT_EQ(labels->getStorage(), storage_);
  EXPECT_EQ(labelledSpots(*labels), spotsOfA);
  EXPECT_EQ(labels->getMetaValue("Tool/Input Data/2"), idOfA);
  EXPECT_EQ(labels->getMetaValue("Tool/Input Data/RegionHashes/2"), hashOfA);

  // And so it stays in the file, once the tasks let go of their snapshots.
  const std::string id = labels->getId();
  waitUntilIdle();  // the worker has let go of the task it ran
  // Drops the references of the recorder, the gate and the test one by one. The expired weak
  // pointer then proves that nothing keeps the task alive, so the project is reopened without it.
  tasks_.clear();
  gate_.reset();
  const std::weak_ptr<Task> released = task;
  task.reset();
  ASSERT_TRUE(released.expired());
  reopen();
  const auto reread = std::dynamic_pointer_cast<ms::Labels>(storage_->getObject(id));
  ASSERT_TRUE(reread);
  reread->load();
  // Read from the reopened project, so this compares what was saved and not an object left in
  // memory.
  EXPECT_EQ(labelledSpots(*reread), spotsOfA);
  EXPECT_EQ(reread->getMetaValue("Tool/Parameters/Algorithm"), "k-Means");
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleTaskSnapshot, testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Deleted") : std::string("Renamed"); });

TEST_F(ModuleTaskTest, ATaskTakenOutOfTheQueueNeverRuns) {
  TaskProcessorOverview overview;
  overview.setModel(&model_);
  overview.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&overview));
  closeGate();
  const auto task = segmentA();
  ASSERT_TRUE(task);
  QCoreApplication::processEvents();  // the new entry is laid out and shown
  TaskProgressWidget* entry = nullptr;
  // The overview can list the gate task too, so the entry is found by its task and not by its
  // position.
  for (auto* each : overview.getEntries()) {
    if (each->getTask() == task) entry = each;
  }
  ASSERT_NE(entry, nullptr);
  auto* remove = entry->findChild<QToolButton*>("removeTaskButton");
  ASSERT_TRUE(remove->isVisible() && remove->width() > 0);
  QTest::mouseClick(remove, Qt::LeftButton);
  // Qt delays deleteLater until control returns to the event loop, and the test does not return
  // there. Sending the posted delete events by hand removes the entry before the next check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(overview.getEntries().isEmpty() || overview.getEntries().front()->getTask() != task);
  // Opened only after the removal. Once the worker is idle, a task that was still queued would
  // have run, so not having started means that it was really taken out.
  openGate();
  waitUntilIdle();
  EXPECT_FALSE(tasks_.hasStarted(task));
  EXPECT_THAT(objectsNamed("seg"), IsEmpty());
}

TEST_F(ModuleTaskTest, WithoutNormalizationTheToolRunsWithoutOne) {
  for (const bool withTic : {false, true}) {
    const auto task = segmentA(withTic);
    ASSERT_TRUE(task);
    tasks_.waitFinished(task);
    const auto& normalization = std::dynamic_pointer_cast<ModuleTask>(task)->getNormalization();
    EXPECT_EQ(normalization != nullptr, withTic);
    if (normalization) EXPECT_EQ(normalization->getId(), tic_->getId());
    const auto labels = storedSegmentation();
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->getMetaValue("Tool/Parameters/Normalization"), withTic ? "TIC" : "none");
    // Removes the result so that the second round finds exactly one "seg" again.
    storage_->removeObject(*labels);
  }
}

}  // namespace
}  // namespace tavri::test

/*
 * Follows tasks through the overview's entries: scheduled, in progress, then finished, failed or
 * cancelled, with their results listed. Each test schedules tasks whose work is a lambda run on
 * the worker, while the test's own thread looks at the widgets. Latches stop the worker at a known
 * point, so that a passing state can be checked without a race; the recorder tells when a task has
 * started or ended and its signals have been delivered. A latch has to be opened before the end of
 * its task is awaited.
 */
#include "src/Modules/TaskProgressWidget.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QScrollBar>
#include <QTreeView>
#include <QToolButton>
#include <boost/numeric/ublas/matrix.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProgressReporting/ProgressReportWidget.h"
#include "Storage/StorageObjectDescription.h"
#include "Storage/StorageObjectListWidget.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Modules/TaskProcessorOverview.h"
#include "Common/tasks/TaskProcessor.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/StorageMatrix.h"
#include "tests/src/Modules/ModuleTestProject.h"
#include "tests/src/Modules/TestModule.h"
#include "tests/src/Modules/TestModuleTask.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace tavri::test {
namespace {

using testing::IsEmpty;

// Shows the overview over the standard project and offers the means to hold tasks, find their
// entries and use their result lists. What the tasks refer to lives in the fixture and not in the
// test body: a failed ASSERT leaves the body while the worker may still be waiting.
class TaskProgressWidgetTest : public ModuleTestProject {
protected:
  void SetUp() override {
    ModuleTestProject::SetUp();
    overview_.setModel(&model_);
    overview_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overview_));
  }
  void TearDown() override {
    // A test that stopped early may have left the worker at a latch. Those still closed are opened
    // first, since the base class then waits for all tasks to end.
    for (auto& latch : latches_) {
      if (!latch.opened) latch.promise.set_value();
    }
    ModuleTestProject::TearDown();
  }

  /// A module task over the project that does the work on the worker.
  std::shared_ptr<TestModuleTask> task(const QString& name, TestModuleTask::Work work = {}) {
    auto made = std::make_shared<TestModuleTask>(storage_, std::move(work));
    made->setName(name);
    return made;
  }
  /// A latch the worker waits on until the test opens it.
  struct Latch {
    // get_future() may be called only once per promise, so the shared future is made here and
    // kept. Members are initialised in the order of declaration, which is why each promise stands
    // before its future.
    std::promise<void> promise;
    std::shared_future<void> future = promise.get_future().share();
    bool opened = false;
    std::promise<void> reached;
    std::shared_future<void> reachedFuture = reached.get_future().share();
    /// On the worker: tells that the run got here, then waits for the test.
    void pass() {
      // A promise takes its value once and throws on a second try, so a latch serves a single
      // pass.
      reached.set_value();
      future.wait();
    }
  };
  /// Returns once the worker waits at the latch, with the start of its task shown: the run
  /// begins only after the processor posted the start to every entry.
  void waitAt(Latch& latch) {
    // Blocks the test's thread without a time limit. The task's work must therefore reach pass()
    // without needing that thread, and every task ahead of it must be free to end.
    latch.reachedFuture.wait();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  // A std::list never moves its elements, so a reference given out earlier stays valid when a test
  // asks for a second latch.
  Latch& latch() { return latches_.emplace_back(); }
  static void open(Latch& latch) {
    // Remembered so that TearDown does not set the same promise again, which would throw.
    latch.opened = true;
    latch.promise.set_value();
  }

  TaskProgressWidget* entryOf(const std::shared_ptr<Task>& task) const {
    // Entries are matched by the task they show, not by name; null means that the task has no
    // entry, or no longer has one.
    for (auto* entry : overview_.getEntries()) {
      if (entry->getTask() == task) return entry;
    }
    return nullptr;
  }
  static int page(TaskProgressWidget& entry) { return entry.findChild<QStackedWidget*>("stackedWidget")->currentIndex(); }
  static QString text(TaskProgressWidget& entry, const char* label) { return entry.findChild<QLabel*>(label)->text(); }
  static StorageObjectListWidget* results(TaskProgressWidget& entry) {
    return entry.findChild<StorageObjectListWidget*>("resultList");
  }
  /// Runs the task on the processor and answers its entry once it finished.
  TaskProgressWidget& runToEnd(const std::shared_ptr<Task>& task) {
    // The caller gets the entry after the end of the task has been delivered to it, so its final
    // page can be checked at once. The reference holds until the entry is closed.
    TaskProcessor::instance().schedule(task);
    tasks_.waitFinished(task);
    EXPECT_NE(entryOf(task), nullptr);
    return *entryOf(task);
  }
  void doubleClick(StorageObjectListWidget& list, const ms::StorageObjectPtr& object) {
    auto* view = list.findChild<QAbstractItemView*>("objectListView");
    ASSERT_TRUE(view->isVisible() && view->height() > 0);
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      const QModelIndex index = view->model()->index(row, 0);
      // Compares pointers, so the object has to be the very one the list holds.
      if (list.getObject(index) != object) continue;
      const QPoint at = view->visualRect(index).center();
      QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      return;
    }
    FAIL() << "no row of " << object->getName().toString();
  }

  std::list<Latch> latches_;
  ScriptedPrompts prompts_;
  // Made before the overview, so the recorder's connections to the processor are the older ones.
  // TaskRecorder::waitFinished allows for this: it also waits for the copies of the signal that go
  // to the entries.
  TaskRecorder tasks_;
  TaskProcessorOverview overview_;
};

// Two latches make both passing states visible. The gate task occupies the worker, so the second
// task stays scheduled while its waiting page is checked; once the gate opens, the second task
// stops at its own latch in the middle of its run.
TEST_F(TaskProgressWidgetTest, AnEntryGoesFromScheduledThroughProgressToFinished) {
  Latch& waiting = latch();
  Latch& running = latch();
  // Waits on the future directly instead of calling pass(): the test need not know when the gate
  // is reached, only that it holds the next task back.
  const auto gate = task("Gate", [&](TestModuleTask&) { waiting.future.wait(); });
  const auto blocked = task("Blocked", [&](TestModuleTask& self) {
    self.callback.status(0, 1, "Counting spots");
    running.pass();
  });
  TaskProcessor::instance().schedule(gate);
  TaskProcessor::instance().schedule(blocked);
  QCoreApplication::processEvents();  // the new entry is laid out and shown
  TaskProgressWidget& entry = *entryOf(blocked);
  EXPECT_EQ(text(entry, "nameLabel"), "Blocked");
  EXPECT_EQ(page(entry), TaskProgressWidget::WAITING_PAGE);
  EXPECT_EQ(text(entry, "label_2"), "Scheduled");
  auto* remove = entry.findChild<QToolButton*>("removeTaskButton");
  EXPECT_TRUE(remove->isVisible() && remove->width() > 0);
  // The gate was scheduled first, so its entry has to be below this one.
  EXPECT_EQ(overview_.findChild<QLayout*>("entryLayout")->indexOf(&entry), 0) << "newest on top";

  open(waiting);
  waitAt(running);
  EXPECT_EQ(page(entry), TaskProgressWidget::PROGRESS_PAGE);
  auto* panel = entry.findChild<ProgressReportWidget*>("progressWidget");
  EXPECT_TRUE(panel->isVisible() && panel->height() > 0);

  open(running);
  tasks_.waitFinished(blocked);
  EXPECT_EQ(page(entry), TaskProgressWidget::RESULT_PAGE);
  EXPECT_EQ(text(entry, "finishedLabel"), "Successfully Finished");
  EXPECT_EQ(results(entry), nullptr) << "no results, no list";
}

// The parameter is the case's name and whether the task throws (true) or reports the error through
// its callback and returns normally (false). Both ways have to look the same to the user.
class TaskProgressWidgetFailure : public TaskProgressWidgetTest,
                                  public testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(TaskProgressWidgetFailure, ShowsTheErrorAndKeepsItsPageAfterTheEnd) {
  const bool throws = GetParam().second;
  const auto failing = task("Failing", [throws](TestModuleTask& self) {
    if (throws) throw std::runtime_error("Out of spots");
    self.callback.error("Out of spots");
  });
  // Prepared before the run, because the box comes up while runToEnd is still processing events.
  prompts_.answer(QMessageBox::Ok);  // the progress panel tells the error in a box as well
  TaskProgressWidget& entry = runToEnd(failing);
  // Checked after the finished signal was delivered: the end of the task must not replace the
  // error page by the result page.
  EXPECT_EQ(page(entry), TaskProgressWidget::ERROR_PAGE);
  EXPECT_EQ(text(entry, "errorLabel"), "Out of spots");
  auto* close = entry.findChild<QToolButton*>("closeButton");
  EXPECT_TRUE(close->isVisible() && close->width() > 0);
  // One error gives exactly one box, although the entry shows the text as well.
  ASSERT_EQ(prompts_.asked().size(), 1u);
  EXPECT_EQ(prompts_.asked()[0].title, "Error occured");
  EXPECT_EQ(prompts_.asked()[0].text, "Out of spots");
}

INSTANTIATE_TEST_SUITE_P(Modules, TaskProgressWidgetFailure,
                         testing::Values(std::pair{"ThroughItsCallback", false}, std::pair{"Thrown", true}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST_F(TaskProgressWidgetTest, WarningsResultsAndTheSummaryShowUnderTheEnd) {
  // Warnings do not stop the work: the task goes on to make three ranges and a summary. The
  // summary is expected on the line below the headline, the warnings in a label of their own, one
  // per line.
  const auto warned = task("Warned", [](TestModuleTask& self) {
    self.callback.warning("Spot 3 is empty");
    self.callback.warning("Spot 4 is empty");
    std::vector<ms::StorageObjectPtr> made;
    for (const char* name : {"R1", "R2", "R3"}) {
      made.push_back(self.getStorage()->addMzRange({{150, 151}}, ms::ObjectName(name)));
    }
    self.setResults(made);
    self.setMessage("3 ranges");
  });
  TaskProgressWidget& entry = runToEnd(warned);
  EXPECT_EQ(page(entry), TaskProgressWidget::RESULT_PAGE);
  EXPECT_EQ(text(entry, "finishedLabel"), "Finished with warnings\r\n3 ranges");
  auto* warnings = entry.findChild<QLabel*>("warningsLabel");
  EXPECT_TRUE(warnings->isVisible() && warnings->height() > 0);
  EXPECT_EQ(warnings->text(), "Spot 3 is empty\nSpot 4 is empty");
  StorageObjectListWidget* list = results(entry);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible() && list->height() > 0);
  auto* rows = list->findChild<QAbstractItemView*>("objectListView");
  EXPECT_EQ(rows->model()->rowCount(), 3);
  // At least 20 pixels for each of the 3 results.
  EXPECT_GE(rows->maximumHeight(), 60);
}

class TaskProgressWidgetResultRows : public TaskProgressWidgetTest, public testing::WithParamInterface<int> {};

// The finished entry as the side panel's "Tasks" tab shows it, 340 pixels wide: every result row
// shows whole, above the scroll bar that the list's columns bring.
TEST_P(TaskProgressWidgetResultRows, EveryResultRowShowsWhole) {
  // The width is set before the task runs, so the entry and its list are laid out at the panel's
  // size from the start.
  overview_.resize(340, 700);
  const int count = GetParam();
  const auto made = task("Made", [count](TestModuleTask& self) {
    std::vector<ms::StorageObjectPtr> results;
    for (int k = 0; k < count; ++k)
      results.push_back(self.getStorage()->addMzRange({{150, 151}}, ms::ObjectName("Range " + std::to_string(k))));
    self.setResults(results);
  });
  TaskProgressWidget& entry = runToEnd(made);
  StorageObjectListWidget* list = results(entry);
  ASSERT_NE(list, nullptr);
  auto* rows = list->findChild<QTreeView*>("objectListView");
  // Tries again while events are processed, because the list gets its place only with the layout
  // that follows the end of the task.
  QTRY_VERIFY(rows->isVisible() && rows->height() > 0);
  QCoreApplication::processEvents();
  ASSERT_EQ(rows->model()->rowCount(), count);
  const QRect viewport = rows->viewport()->rect();
  for (int row = 0; row < count; ++row) {
    const QRect shown = rows->visualRect(rows->model()->index(row, 0));
    EXPECT_GT(shown.height(), 0) << "row " << row;
    // A row that is cut off still has a rectangle, only one that reaches beyond the viewport. Both
    // edges are therefore compared, besides the height, which is 0 for a row not laid out.
    EXPECT_GE(shown.top(), viewport.top()) << "row " << row;
    EXPECT_LE(shown.bottom(), viewport.bottom()) << "row " << row << " cut at the bottom";
  }
  EXPECT_FALSE(rows->verticalScrollBar()->isVisible()) << "no row to scroll to";
  // No scroll bar takes a row's room or hides a part of the dates: each date shows whole.
  EXPECT_FALSE(rows->horizontalScrollBar()->isVisible());
  for (int row = 0; row < count; ++row) {
    // Column 1 holds the dates. Its cell has to lie within the viewport and be at least as wide as
    // the text in the view's font, or the date would be shortened.
    const QModelIndex date = rows->model()->index(row, 1);
    const QRect shown = rows->visualRect(date);
    EXPECT_GE(shown.left(), viewport.left()) << "row " << row;
    EXPECT_LE(shown.right(), viewport.right()) << "row " << row;
    EXPECT_GE(shown.width(), rows->fontMetrics().horizontalAdvance(date.data().toString())) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, TaskProgressWidgetResultRows, testing::Values(1, 3),
                         [](const auto& info) { return std::to_string(info.param) + "Results"; });

TEST_F(TaskProgressWidgetTest, ACancelledTaskShowsNoResultsEvenWhenItMadeSome) {
  Latch& running = latch();
  const auto cancelled = task("Stopped", [&](TestModuleTask& self) {
    // The result is set before the latch, so it exists for certain when the user cancels. The
    // empty list at the end is then due to the cancelling and not to a lack of results.
    self.setResults({self.getStorage()->addMzRange({{150, 151}}, ms::ObjectName("Half"))});
    running.pass();
  });
  TaskProcessor::instance().schedule(cancelled);
  waitAt(running);
  TaskProgressWidget& entry = *entryOf(cancelled);
  auto* cancel = entry.findChild<ProgressReportWidget*>("progressWidget")->findChild<QToolButton*>("cancelButton");
  ASSERT_TRUE(cancel->isVisible() && cancel->width() > 0);
  // The question is asked during the click below, which returns only after it was answered.
  prompts_.answer(QMessageBox::Yes);
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_EQ(prompts_.asked().back().text, "Do you really want to cancel?");
  // The worker still waits at the latch here: cancelling only marks the callback, and the task
  // ends by itself once the latch opens.
  EXPECT_TRUE(cancelled->callback.isCancelled());
  open(running);
  tasks_.waitFinished(cancelled);
  EXPECT_EQ(page(entry), TaskProgressWidget::RESULT_PAGE);
  EXPECT_EQ(text(entry, "finishedLabel"), "Cancelled");
  EXPECT_EQ(results(entry), nullptr);
}

TEST_F(TaskProgressWidgetTest, TheToolTipDescribesTheTasksRecord) {
  const auto described = task("Described");
  ms::MetaInformation record;
  record.setValue("Tool/Name", "Segmentation");
  record.setValue("Tool/Parameters/Algorithm", "k-Means");
  record.setValue("Tool/Input Data/1", six_->getId());
  described->setMetaInformation(record);
  TaskProcessor::instance().schedule(described);
  // The expected text is built from the same record with the description class, so the test
  // compares the entry's use of it and not the wording. The check for "Six" then makes sure that
  // the input's id was resolved to its name.
  const QString expected = StorageObjectDescription(record, storage_.get(), 3).toHtml();
  EXPECT_EQ(entryOf(described)->toolTip(), expected);
  EXPECT_TRUE(expected.contains("Six")) << "the input is named";
  tasks_.waitFinished(described);
}

// One kind of result: how to get or make it in the project, how to read what the model shows, and
// whether a double click is expected to load it.
struct TaskResultCase {
  const char* name;
  std::function<ms::StorageObjectPtr(ms::IStorage&)> make;
  std::function<std::string(TavriLabModel&)> shown;  // the id the model shows afterwards
  bool loaded;
};

class TaskProgressWidgetResult : public TaskProgressWidgetTest, public testing::WithParamInterface<TaskResultCase> {};

TEST_P(TaskProgressWidgetResult, ADoubleClickShowsAResultInItsModel) {
  const auto& param = GetParam();
  const auto result = param.make(*storage_);
  // Read after the result was made, so that a change made by adding it is not taken for an effect
  // of the double click.
  const auto before = param.shown(model_);
  const auto made = task("Made", [result](TestModuleTask& self) { self.setResults({result}); });
  TaskProgressWidget& entry = runToEnd(made);
  ASSERT_NE(results(entry), nullptr);
  doubleClick(*results(entry), result);
  // For a kind that is not loaded, the models have to show the same as before.
  EXPECT_EQ(param.shown(model_), param.loaded ? result->getId() : before);
}

ms::StorageObjectPtr taskResultNormalization(ms::IStorage& storage) { return storage.getNormalizations().front(); }

// Fills the matrix row by row with rising values: starting from 1 it holds 1, 2 and 3, 4; starting
// from -2 it holds -2, -1 and 0, 1.
ms::StorageMatrix taskResultMatrix(double first) {
  ms::StorageMatrix matrix(2, 2);
  for (std::size_t row = 0; row < 2; ++row) {
    for (std::size_t column = 0; column < 2; ++column) matrix(row, column) = first + static_cast<double>(row * 2 + column);
  }
  return matrix;
}

INSTANTIATE_TEST_SUITE_P(
    Modules, TaskProgressWidgetResult,
    testing::Values(
        TaskResultCase{"MzRange",
                       [](ms::IStorage& storage) -> ms::StorageObjectPtr {
                         return storage.getMzRanges().front();
                       },
                       [](TavriLabModel& model) { return model.getMzRangeModel().getId(); }, true},
        TaskResultCase{"Labels",
                       [](ms::IStorage& storage) -> ms::StorageObjectPtr {
                         return storage.addLabels(ms::ObjectName("Map"), {0, 1}, {0, 1});
                       },
                       [](TavriLabModel& model) { return model.getLabelsModel().getId(); }, true},
        TaskResultCase{"Normalization", taskResultNormalization,
                       [](TavriLabModel& model) {
                         const auto shown = model.getSpectraGroupModel().getNormalization();
                         // Without a normalisation there is no object to ask for an id; the empty
                         // text stands for that state.
                         return shown ? shown->getId() : std::string();
                       },
                       true},
        TaskResultCase{"ComponentAnalysis",
                       [](ms::IStorage& storage) -> ms::StorageObjectPtr {
                         // The axis has two positions, in keeping with the 2 × 2 matrices passed
                         // below.
                         const auto axis = storage.addSamplePositions(ms::ObjectName("Axis"), {150, 250});
                         return storage.addPca(*axis, ms::ObjectName("Scores"), taskResultMatrix(1), taskResultMatrix(-2),
                                               {}, {2, 1}, {}, {}, {}, {0, 1}, nullptr, 0, 0);
                       },
                       [](TavriLabModel& model) { return model.getComponentAnalysisModel().getId(); }, true},
        TaskResultCase{"RegionChangesNothing",
                       [](ms::IStorage& storage) -> ms::StorageObjectPtr {
                         return storage.getRootRegion();
                       },
                       [](TavriLabModel& model) {
                         // The three ids are joined into one text, so a change in any of these
                         // models makes the comparison fail.
                         return model.getMzRangeModel().getId() + model.getLabelsModel().getId() +
                                model.getComponentAnalysisModel().getId();
                       },
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskProgressWidgetTest, ADeletedResultLeavesTheListAndClosingTheEntryKeepsTheRest) {
  // Both ranges are made by the test and only handed to the task as its results, so the test holds
  // pointers to delete one and look for the other.
  const auto first = storage_->addMzRange({{150, 151}}, ms::ObjectName("First"));
  const auto second = storage_->addMzRange({{250, 251}}, ms::ObjectName("Second"));
  const auto made = task("Made", [&](TestModuleTask& self) { self.setResults({first, second}); });
  TaskProgressWidget& entry = runToEnd(made);
  StorageObjectListWidget* list = results(entry);
  ASSERT_NE(list, nullptr);
  storage_->removeObject(*first);
  // Gives the list the chance to handle events posted by the removal before its rows are counted.
  QCoreApplication::processEvents();
  auto* rows = list->findChild<QAbstractItemView*>("objectListView");
  ASSERT_EQ(rows->model()->rowCount(), 1);
  EXPECT_EQ(list->getObject(rows->model()->index(0, 0))->getId(), second->getId());

  QTest::mouseClick(entry.findChild<QToolButton*>("closeButton2"), Qt::LeftButton);
  // An object given to deleteLater() is not destroyed by a plain processEvents() called at the
  // same loop level, so these events are sent explicitly. From here on entry, list and rows must
  // not be used.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(entryOf(made), nullptr);
  EXPECT_EQ(objectsNamed("Second").size(), 1u) << "the results stay in the project";
}

// Keeps the worker busy so that the task from the dialog has to queue. Its entry is looked up
// right after OK, without processing events in between, which shows that it was made during the
// scheduling itself.
TEST_F(TaskProgressWidgetTest, ScheduledFromADialogWhileATaskRunsTheEntryIsMadeAtOnce) {
  Latch& running = latch();
  const auto blocking = task("Running", [&](TestModuleTask&) { running.future.wait(); });
  TaskProcessor::instance().schedule(blocking);
  // Makes sure the first task is the one being run before the dialog adds another.
  tasks_.waitStarted(blocking);
  TestModule dialog(&model_);
  show(dialog);
  typeResultName(dialog, "next");
  pressOk(dialog);  // returns: the entry is made while the processor holds its queue
  // The blocking task and the dialog's own; the list is oldest first, so the new one is at the
  // back.
  ASSERT_EQ(tasks_.scheduled().size(), 2u);
  const auto next = tasks_.scheduled().back();
  ASSERT_NE(entryOf(next), nullptr);
  EXPECT_EQ(page(*entryOf(next)), TaskProgressWidget::WAITING_PAGE);
  EXPECT_EQ(text(*entryOf(next), "nameLabel"), "Test Tool (next)");
  // The dialog's task can start only after the blocking one has ended, so the latch has to open
  // before the wait.
  open(running);
  tasks_.waitFinished(next);
  EXPECT_EQ(page(*entryOf(next)), TaskProgressWidget::RESULT_PAGE);
}

}  // namespace
}  // namespace tavri::test

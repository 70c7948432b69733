/*
 * Exercises the whole side panel against a real project, a notification center and the task
 * processor: bookmarks, the notices and rows that tasks leave, clearing, the busy icon and the
 * layout. The fixture fills a project with two optical images and a bookmark, then binds the panel
 * to the model and shows it. Tests click the panel's widgets and read the result from the storage,
 * the models or child widgets found by object name. Tasks run on a worker thread, so tests run the
 * event loop until the outcome has arrived. Answers to dialogs are scripted before the click or
 * task that opens them.
 */
#include "src/ModelControl/ModelControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Common/notificationcenter/NotificationCenter.h"
#include "Common/notificationcenter/NotificationWidget.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "Common/tasks/TaskProcessor.h"
#include "Storage/StorageObjectComboBox.h"
#include "Storage/StorageObjectListWidget.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/ModelList.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/ModelControl/LegendItems/MzImageLegendItem.h"
#include "src/Modules/TaskProcessorOverview.h"
#include "src/Modules/TaskProgressWidget.h"
#include "tavri/Assert.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/TransformMatrix.h"
#include "tests/src/Model/PngImageRecord.h"
#include "tests/src/Model/RegionTestProject.h"
#include "tests/src/ModelControl/SidePanelProject.h"
#include "tests/support/LogCapture.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {
namespace {

// A task that does what the test hands it on the worker thread.
class ModelControlTestTask : public Task {
public:
  // The work runs on the worker thread, so a lambda handed in must not touch widgets. What it
  // throws or reports through the task's callback is what the panel shows afterwards.
  ModelControlTestTask(const QString& name, std::function<void(Task&)> work) : work_(std::move(work)) {
    setName(name);
  }
  void run() override { work_(*this); }

private:
  std::function<void(Task&)> work_;
};

// Without work the task gets a function that does nothing, because calling an empty std::function
// throws std::bad_function_call and the task would end as a failed one.
std::shared_ptr<Task> modelControlTestTask(const QString& name, std::function<void(Task&)> work = {}) {
  return std::make_shared<ModelControlTestTask>(name, work ? std::move(work) : [](Task&) {});
}

// Both conditions are needed: the queue can be empty while the last task still runs, and a task
// can wait in the queue while none is current.
void modelControlTestWaitUntilIdle() {
  runEventsUntil([] {
    const auto& processor = TaskProcessor::instance();
    return !processor.hasCurrentTask() && processor.getQueuedTaskCount() == 0;
  });
}

class ModelControlTest : public SidePanelProject {
protected:
  // The base class goes first, since the storage has to exist before images and a bookmark can be
  // added to it. The panel is bound last, when the project is complete.
  void SetUp() override {
    SidePanelProject::SetUp();
    photo_ = storage_->addOpticalImage(ms::ObjectName("Photo"), pngImageRecord(8, 6), ms::TransformMatrix(),
                                       ms::TransformMatrix(), {0, 1});
    overview_ = storage_->addOpticalImage(ms::ObjectName("Overview"), pngImageRecord(4, 3), ms::TransformMatrix(),
                                          ms::TransformMatrix(), {0, 1});
    // This mark is what makes clearing fall back to this image; the photo has none. One test sets
    // the value to "false" to take the fallback away.
    overview_->setMetaValue("Overview Image", "true");
    stored_ = storage_->addBookmark(ms::ObjectName("Stored"), ms::MetaInformation(), pngImageRecord(5, 5));
    // A global change as an open would bring: the panel reads the project as it stands now.
    storage_->setBulkChange(true);
    storage_->setBulkChange(false);
    NotificationManager::instance().registerCenter(&center_);
    panel_.resize(380, 720);
    panel_.setModel(&model_);
    panel_.show();
  }
  // Runs before the members are destroyed, so no task is left to report to a panel or notification
  // center that is gone.
  void TearDown() override { modelControlTestWaitUntilIdle(); }

  StorageObjectComboBox& chooser() { return *panel_.getBookmarkComboBox(); }
  bool offered(const ms::StorageObjectPtr& object) { return chooser().getPopup()->containsObject(object); }

  /// The notices that name the task.
  QStringList notices(const QString& taskName) const {
    QStringList texts;
    for (auto* widget : center_.getNotifications()) {
      const QString text = widget->findChild<QLabel*>("textLabel")->text();
      // The space after the name keeps out tasks whose names only begin the same way: "Task Fine "
      // is not found in "Task Finer finished".
      if (text.contains("Task " + taskName + " ")) texts << text;
    }
    return texts;
  }
  NotificationWidget* notice(const QString& taskName) const {
    for (auto* widget : center_.getNotifications()) {
      if (widget->findChild<QLabel*>("textLabel")->text().contains("Task " + taskName + " ")) return widget;
    }
    return nullptr;
  }

  // Looks for the task object itself, so equal names would not confuse it. Several tests rely on
  // the null result to show that a row has been removed.
  TaskProgressWidget* entryOf(const std::shared_ptr<Task>& task) const {
    for (auto* entry : panel_.getTaskList()->getEntries()) {
      if (entry->getTask() == task) return entry;
    }
    return nullptr;
  }

  std::shared_ptr<ms::OpticalImage> photo_;
  std::shared_ptr<ms::OpticalImage> overview_;
  std::shared_ptr<ms::Bookmark> stored_;
  NotificationCenter center_{nullptr};
  // Declared last and so destroyed first, while the notification center and the members of the
  // base class still exist.
  ModelControl panel_;
};

TEST_F(ModelControlTest, ChoosingABookmarkRestoresItAndTheChooserReturnsToItsPrompt) {
  EXPECT_EQ(chooser().getText(), "Select Visualization to load...");
  EXPECT_TRUE(offered(stored_));
  EXPECT_TRUE(panel_.getSaveBookmarkButton()->isEnabled());
  EXPECT_TRUE(panel_.getClearButton()->isEnabled());

  model_.getLabelsModel().setLabels(tree_);
  const auto view = model_.createBookmark("View");
  ASSERT_TRUE(view);
  EXPECT_TRUE(offered(view)) << "a bookmark added anywhere shows up at once";

  // The second round chooses the same bookmark again, which works only if the chooser has let go
  // of it after the first. Setting other labels at the start of a round makes the restored ones
  // recognisable.
  for (int round = 0; round < 2; ++round) {
    model_.getLabelsModel().setLabels(static_);
    chooser().onObjectClicked(view);
    EXPECT_EQ(model_.getLabelsModel().getId(), tree_->getId()) << "round " << round;
    // The prompt need not be back when the click handler returns, so the event loop runs until it
    // is.
    runEventsUntil([&] { return chooser().getText() == "Select Visualization to load..."; });
    EXPECT_EQ(chooser().getCurrentObject(), nullptr);
  }

  // Other kinds leave the chooser alone; a removed bookmark leaves it.
  storage_->addMzRange({{2, 3}}, ms::ObjectName("Range"));
  EXPECT_TRUE(offered(view));
  EXPECT_TRUE(offered(stored_));
  storage_->removeObject(*stored_);
  EXPECT_FALSE(offered(stored_));
  EXPECT_TRUE(offered(view));
}

TEST_F(ModelControlTest, TheBookmarkButtonSavesANamedBookmarkAndACancelOnlyLogs) {
  QString title;
  {
    // Limited to this block so that its scripted answer is gone before the second half of the test
    // sets up one that rejects the dialog.
    ScriptedPrompts prompts;
    prompts.answerDialog([&](QDialog& dialog) {
      title = dialog.windowTitle();
      acceptSaveDialog(&dialog, "Mine");
    });
    QTest::mouseClick(panel_.getSaveBookmarkButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.asked().size(), 1u);
  }
  EXPECT_EQ(title, "Create Bookmark");
  const auto bookmarks = storage_->getBookmarks();
  // The bookmark from the fixture plus the new one.
  ASSERT_EQ(bookmarks.size(), 2u);
  const auto mine = std::find_if(bookmarks.begin(), bookmarks.end(),
                                 [](const auto& bookmark) { return bookmark->getName().toString() == "Mine"; });
  ASSERT_NE(mine, bookmarks.end());
  EXPECT_FALSE((*mine)->getInfo().getValues().empty()) << "the model's state is saved in it";
  EXPECT_TRUE(offered(*mine));

  LogCapture log;
  ScriptedPrompts prompts;
  prompts.answerDialog([](QDialog& dialog) { dialog.reject(); });
  QTest::mouseClick(panel_.getSaveBookmarkButton(), Qt::LeftButton);
  // Still two: rejecting the dialog has stored nothing.
  EXPECT_EQ(storage_->getBookmarks().size(), 2u);
  const auto lines = log.messages("ModelControl");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "User Cancelled"), lines.end());
}

TEST_F(ModelControlTest, WithoutAProjectTheBookmarkRowIsOff) {
  model_.setStorage(nullptr);
  EXPECT_FALSE(panel_.getSaveBookmarkButton()->isEnabled());
  EXPECT_FALSE(panel_.getClearButton()->isEnabled());
  EXPECT_FALSE(offered(stored_));
  EXPECT_EQ(chooser().getText(), "Select Visualization to load...");
}

TEST_F(ModelControlTest, EachTaskLeavesOneNoticeWithShowTaskAndACancelledOneNone) {
  ScriptedPrompts prompts;  // the failed task's entry shows its error in a box
  prompts.answer(QMessageBox::Ok);
  const auto fine = modelControlTestTask("Fine");
  const auto failing = modelControlTestTask("Failing", [](Task&) { throw std::runtime_error("Out of spots"); });
  // The task cancels itself and then returns normally, so its end is told apart from success by
  // the cancelled flag alone.
  const auto cancelled = modelControlTestTask("Stopped", [](Task& task) { task.callback.setCancelled(true); });
  for (const auto& task : {fine, failing, cancelled}) runOnTaskProcessor(task);

  // Comparing the whole list also proves the count: a notice left over from scheduling or starting
  // the task would make it longer.
  EXPECT_EQ(notices("Fine"), QStringList{"Task Fine finished"});
  EXPECT_EQ(notices("Failing"), QStringList{"Task Failing had an error"});
  EXPECT_EQ(notices("Stopped"), QStringList{}) << "scheduled and started are gone too";

  for (const QString name : {"Fine", "Failing"}) {
    // Goes back to another tab in each round; otherwise the second button would be tested with the
    // tasks tab already open.
    panel_.getTabWidget()->setCurrentIndex(ModelControl::VISUALIZATION_TAB);
    auto* widget = notice(name);
    ASSERT_NE(widget, nullptr);
    auto* button = widget->findChild<QToolButton*>("actionButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Show Task");
    button->click();
    EXPECT_EQ(panel_.getTabWidget()->currentIndex(), ModelControl::TASKS_TAB) << name.toStdString();
  }

  // The task list shows each end.
  auto pageText = [&](const std::shared_ptr<Task>& task, const char* label) {
    auto* entry = entryOf(task);
    // A missing row gives a text that matches none of the expected ones, so the check fails with a
    // readable message instead of using a null pointer.
    return entry ? entry->findChild<QLabel*>(label)->text() : QString("no entry");
  };
  EXPECT_EQ(pageText(fine, "finishedLabel"), "Successfully Finished");
  EXPECT_EQ(pageText(failing, "errorLabel"), "Out of spots");
  EXPECT_EQ(pageText(cancelled, "finishedLabel"), "Cancelled");
  EXPECT_EQ(entryOf(failing)->findChild<QStackedWidget*>()->currentIndex(), TaskProgressWidget::ERROR_PAGE);
  ASSERT_FALSE(prompts.boxes().empty());
  EXPECT_EQ(prompts.boxes().front().text, "Out of spots");
}

TEST_F(ModelControlTest, AFailedAssertionOfATaskShowsItsMessageWithTheBacktraceBehindTheDetails) {
  ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  const auto failing = modelControlTestTask("Failing", [](Task&) {
    const std::size_t spots = 0;
    // The condition is false by construction, so the task ends here. The message goes to the label
    // and the box text, the technical part only to the details.
    TAVRI_ASSERT(spots > 0, "The region holds no spot");
  });
  runOnTaskProcessor(failing);
  panel_.getTabWidget()->setCurrentIndex(ModelControl::TASKS_TAB);
  auto* entry = entryOf(failing);
  ASSERT_NE(entry, nullptr);
  auto* error = entry->findChild<QLabel*>("errorLabel");
  EXPECT_EQ(error->text(), "The region holds no spot");
  ASSERT_FALSE(prompts.boxes().empty());
  EXPECT_EQ(prompts.boxes().front().text, "The region holds no spot");
  // The details name this source file, so renaming the file means changing this string as well.
  EXPECT_THAT(prompts.boxes().front().detailedText.toStdString(), testing::HasSubstr("ModelControlTest.cpp:"));
  EXPECT_THAT(prompts.boxes().front().detailedText.toStdString(), testing::HasSubstr("-- Tavri lib backtrace:"));
}

TEST_F(ModelControlTest, TheTaskListDropsARemovedQueuedTaskAndShowsWarnings) {
  const auto dropped = modelControlTestTask("Dropped");
  const auto warned = modelControlTestTask("Warned", [](Task& task) {
    task.callback.warning("Spot 3 is empty");
    task.callback.warning("Spot 4 is empty");
  });
  {
    // Holds the worker back while in scope, so the scheduled task stays in the queue and its row
    // can be checked on the waiting page and removed there.
    WorkerGate gate;
    TaskProcessor::instance().schedule(dropped);
    ASSERT_NE(entryOf(dropped), nullptr);
    EXPECT_EQ(entryOf(dropped)->findChild<QStackedWidget*>()->currentIndex(), TaskProgressWidget::WAITING_PAGE);
    auto* entries = panel_.getTaskList()->findChild<QVBoxLayout*>("entryLayout");
    EXPECT_EQ(entries->indexOf(entryOf(dropped)), 0) << "newest on top";
    QTest::mouseClick(entryOf(dropped)->findChild<QToolButton*>("removeTaskButton"), Qt::LeftButton);
    // Objects given to deleteLater() go only when their DeferredDelete event is delivered, and
    // plain event processing may leave it pending. Sending these events here makes the removal
    // visible to the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(entryOf(dropped), nullptr);
  }
  runOnTaskProcessor(warned);
  auto* entry = entryOf(warned);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->findChild<QLabel*>("finishedLabel")->text(), "Finished with warnings");
  EXPECT_EQ(entry->findChild<QLabel*>("warningsLabel")->text(), "Spot 3 is empty\nSpot 4 is empty");
  EXPECT_FALSE(entry->findChild<QLabel*>("warningsLabel")->isHidden());
  // Warnings change the text in the row, but the notice reads the same as for a task without them.
  EXPECT_EQ(notices("Warned"), QStringList{"Task Warned finished"});

  // Closing the entry of a finished task deletes it.
  QTest::mouseClick(entry->findChild<QToolButton*>("closeButton2"), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(entryOf(warned), nullptr);
}

TEST_F(ModelControlTest, ClearingKeepsFinishedTaskRowsAndShowsTheProjectAgain) {
  const auto task = modelControlTestTask("Kept");
  runOnTaskProcessor(task);
  ASSERT_NE(entryOf(task), nullptr);
  // Labels and photo are set so that clearing has something to undo; below, the labels must be
  // null and the overview image must have replaced the photo.
  model_.getLabelsModel().setLabels(tree_);
  model_.getOpticalImageModel().setOpticalImage(photo_);

  QTest::mouseClick(panel_.getClearButton(), Qt::LeftButton);
  EXPECT_NE(entryOf(task), nullptr) << "clearing keeps finished rows";
  EXPECT_EQ(model_.getStorage(), storage_);
  EXPECT_TRUE(model_.getLabelsModel().isNull());
  EXPECT_EQ(model_.getOpticalImageModel().getId(), overview_->getId());
  EXPECT_EQ(model_.getSpectraGroupModel().getSpectraGroup(), storage_->getSpectraGroups());
  ASSERT_EQ(model_.getRegions().size(), 1u);
  EXPECT_EQ(model_.getRegions().at(0)->getId(), storage_->getRootRegion()->getId());
  EXPECT_TRUE(offered(stored_)) << "the bookmark list is read again";
  EXPECT_TRUE(panel_.getClearButton()->isEnabled());

  // Another project drops the rows of finished tasks.
  modelControlTestWaitUntilIdle();
  // A small but complete second project: four spectra with one value each, matching the mass axis
  // with its single entry.
  model_.setStorage(buildProject(folder_.file("other.tvl"), {4}, std::vector<std::vector<float>>(4, {1})));
  EXPECT_EQ(entryOf(task), nullptr);
}

TEST_F(ModelControlTest, ClearingAProjectWithoutAnOverviewImageShowsNoImage) {
  // With the mark switched off there is no image to fall back to, so the photo must give way to an
  // empty id.
  overview_->setMetaValue("Overview Image", "false");
  model_.getOpticalImageModel().setOpticalImage(photo_);
  QTest::mouseClick(panel_.getClearButton(), Qt::LeftButton);
  EXPECT_TRUE(model_.getOpticalImageModel().getId().empty());
}

TEST_F(ModelControlTest, TheTasksIconMovesOnlyWhileTasksAreQueuedOrRunning) {
  QTabWidget& tabs = *panel_.getTabWidget();
  // The icon is looked at only after a further frame of the movie, which gives the panel time to
  // bring it up to date. A wait gives up after 30000 ms and fails the test.
  QSignalSpy frames(panel_.getLoaderMovie(), &QMovie::frameChanged);
  modelControlTestWaitUntilIdle();
  ASSERT_TRUE(frames.wait(30000));
  EXPECT_TRUE(tabs.tabIcon(ModelControl::TASKS_TAB).isNull());

  auto task = modelControlTestTask("Waiting");
  {
    WorkerGate gate;
    TaskProcessor::instance().schedule(task);
    frames.clear();
    ASSERT_TRUE(frames.wait(30000));
    EXPECT_FALSE(tabs.tabIcon(ModelControl::TASKS_TAB).isNull()) << "queued";
    // The task is let through while the event loop runs, and its row is looked up anew in each
    // pass because it may not exist at first.
    gate.open();
    runEventsUntil([&] { return entryOf(task) != nullptr && entryOf(task)->isDone(); });
  }
  modelControlTestWaitUntilIdle();
  frames.clear();
  ASSERT_TRUE(frames.wait(30000));
  EXPECT_TRUE(tabs.tabIcon(ModelControl::TASKS_TAB).isNull());
}

TEST_F(ModelControlTest, ThePanelShowsItsTabsBookmarkRowAndSections) {
  const QStringList tabs{panel_.getTabWidget()->tabText(0), panel_.getTabWidget()->tabText(1),
                         panel_.getTabWidget()->tabText(2)};
  EXPECT_EQ(tabs, (QStringList{"Visualization", "Objects", "Tasks"}));
  std::vector<std::string> sections;
  for (const char* name : {"normalizationControl", "spotControl", "regionControl", "labelsControl",
                           "componentAnalysisControl", "mzImageControl", "opticalImageControl",
                           "mzRangeControl"}) {
    auto* section = panel_.findChild<QWidget*>(name);
    ASSERT_NE(section, nullptr) << name;
    sections.push_back(name);
    EXPECT_TRUE(section->isVisible()) << name;
  }
  // In the order of the column, top to bottom.
  for (std::size_t i = 1; i < sections.size(); ++i) {
    // y() is relative to the parent widget, so comparing neighbours this way requires the sections
    // to share one parent.
    EXPECT_LT(panel_.findChild<QWidget*>(sections[i - 1].c_str())->y(),
              panel_.findChild<QWidget*>(sections[i].c_str())->y());
  }

  // The m/z image section follows the project's m/z images.
  auto* mzImages = panel_.findChild<QWidget*>("mzImageControl");
  // Counted before the change, so the test depends on the difference of one and not on how many
  // images the project starts with.
  const auto rows = mzImages->findChildren<MzImageLegendItem*>().size();
  ASSERT_GE(rows, 1);
  model_.getSpectraGroupModel().getMzImageModels().add();
  EXPECT_EQ(mzImages->findChildren<MzImageLegendItem*>().size(), rows + 1);

  const QImage picture = panel_.grab().toImage();
  // Saving an image does not create missing directories, so the output directory is made first.
  QDir().mkpath(TAVRI_SIDEPANEL_TEST_OUTPUT_DIR);
  picture.save(QString(TAVRI_SIDEPANEL_TEST_OUTPUT_DIR) + "/ModelControl.png");
  // The selected tab is drawn in the pane's colour, the others white.
  QTabBar* bar = panel_.getTabWidget()->tabBar();
  // Reads the colour 4 pixels inside the left edge of a tab at half its height, beside the text.
  // The point is mapped to the panel because the picture shows the whole panel; widget coordinates
  // match image pixels at a device pixel ratio of 1.
  auto probe = [&](int tab) {
    const QRect rect = bar->tabRect(tab);
    return QColor(picture.pixel(bar->mapTo(&panel_, QPoint(rect.left() + 4, rect.center().y()))));
  };
  EXPECT_EQ(probe(0), QColor("#F0F0F0"));
  EXPECT_EQ(probe(1), QColor("#FFFFFF"));
}

}  // namespace
}  // namespace tavri::test

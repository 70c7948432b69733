/*
 * Drives a TavriLab window over project files built in a temporary folder and checks what a user
 * would meet: menu entries, dialogs, notices, titles, stored settings and what is left in the
 * file. The base fixture owns the folder, the model and the window; derived fixtures add a stub
 * update feed or a restart over the same model. A typical test builds a file with project(), opens
 * it with open(), which waits until the shared TaskProcessor is idle, and triggers QActions. Modal
 * dialogs block the trigger, so their answers must be set up first. QSettings and the task worker
 * outlive a test; SetUp clears the one and starts the other.
 */
#include "src/TavriLab.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "Common/notificationcenter/NotificationWidget.h"
#include "src/Modules/ModuleBase.h"
#include "src/Modules/ModuleSegmentation.h"
#include "Common/tasks/Task.h"
#include "Common/tasks/TaskProcessor.h"
#include "Common/notificationcenter/NotificationCenter.h"
#include "src/SaveProfileDialog.h"
#include "src/StartDialog.h"
#include "Common/updatechecker/UpdateChecker.h"
#include "Common/platform/UpdateFramework.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "tests/src/DesktopUrlRecorder.h"
#include "tests/support/LogCapture.h"
#include "tests/src/SettingsDialogTesting.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/HeldSingleShots.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/support/gui/StubHttpServer.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using tavri::test::ScriptedPrompts;

// The bare title stands for "no project open". With a project the tests expect this text plus " -
// " and the path given to openFile, so a change of the wording has to be made here alone.
const QString TavriLabTestTitle =
    "Tavri Lab 2017r - for research use only - not for use in diagnostic procedures";

// A task that runs until the test opens its gate.
class TavriLabTestGateTask : public Task {
public:
  TavriLabTestGateTask() { setName("Gate"); }
  // Blocks the worker thread, so the processor keeps reporting a current task for as long as a
  // test wants. The predicate covers spurious wakeups and also an open() that came before the
  // worker got here: open_ is then already true and run() returns at once.
  void run() override {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }
  void open() {
    {
      // The flag changes under the mutex the waiting thread uses. Without it the change and the
      // notification could fall between that thread's look at open_ and its going to sleep, and
      // the task would sleep on.
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    // Notified after the inner scope has released the mutex, so the woken thread can take it
    // straight away.
    opened_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable opened_;
  // Nothing sets this back to false: a gate serves one wait, and a second run of the same task
  // would pass straight through.
  bool open_ = false;
};

// Waits for a state the task worker reaches by itself; the bound only turns a hang into a failure.
void tavriLabTestWaitUntil(const std::function<bool()>& reached) {
  // Measured on the steady clock, so a change of the system time neither cuts the wait short nor
  // stretches it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // The predicate runs on the calling thread, which lets a caller such as settle() process events
  // inside it. It is tested before the first sleep, so a state already reached costs no delay.
  while (!reached()) {
    // A fatal assertion leaves only the function it stands in. After a timeout the test is marked
    // as failed but goes on with the line after the wait, so later lines may see a state that was
    // not reached.
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "state not reached";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Closes every dialog of another part of the program that the window runs (not message
// boxes, progress, file or start dialogs) and keeps its class.
class TavriLabTestDialogCloser : public QObject {
public:
  TavriLabTestDialogCloser() {
    // A timer with interval 0 fires on each pass of the event loop, including the nested loop of a
    // dialog's exec(). That is how a dialog gets closed while the test itself is still blocked in
    // the call that opened it.
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // A dialog can be the active modal widget before it is on screen, so invisible ones are left
      // for a later pass. The four excluded classes are left alone, as other helpers or the
      // program itself end them; closing a StartDialog here would take the choice away from the
      // test that makes it.
      if (!dialog || !dialog->isVisible() || qobject_cast<QMessageBox*>(dialog) ||
          qobject_cast<QFileDialog*>(dialog) || qobject_cast<ProgressReportDialog*>(dialog) ||
          qobject_cast<StartDialog*>(dialog)) {
        return;
      }
      // Noted before reject(), while the dialog certainly still exists. The name comes from the
      // meta object and is therefore that of the runtime class, which spares the tests an include
      // of each dialog's header.
      classes.push_back(dialog->metaObject()->className());
      dialog->reject();
    });
    timer_.start(0);
  }
  std::vector<std::string> classes;

private:
  // Ends with the closer, so dialogs that come up after its scope are no longer touched.
  QTimer timer_;
};

// Options for project(). An empty string means that the key is not written at all, which differs
// from a key with an empty value; the default options give a project without global meta
// information from this helper.
struct TavriLabTestProject {
  std::string spectraType;
  std::string axisType;
  bool opticalImage = false;
};

class TavriLabTest : public testing::Test {
protected:
  void SetUp() override {
    // These names select the store that a default-constructed QSettings opens, so they must be set
    // before the clear() below; otherwise another program's or test's store would be emptied. Name
    // and version also return in the "Produced by" value, and the version is the one the update
    // feed is compared with.
    QCoreApplication::setOrganizationName("Tavri");
    QCoreApplication::setApplicationName("Tavri Lab 2017r");
    QCoreApplication::setApplicationVersion("5.00.9510");
    // Recent files, profiles and window state are read while a window is constructed, as the
    // restart() tests show. The store therefore has to be empty before the window is made, or one
    // test's leftovers would reach the next.
    QSettings().clear();
    // Registered under the exact spelling used in signal signatures, so that a QSignalSpy or a
    // queued connection can copy a bookmark argument by its type name.
    qRegisterMetaType<std::shared_ptr<tavri::ms::Bookmark>>("std::shared_ptr<tavri::ms::Bookmark>");
    // An earlier window stopped the process's worker.
    TaskProcessor::instance().startThread();
    window_ = std::make_unique<TavriLab>(&model_, true);
    // The first show's update check waits for the test, not for the wall clock.
    window_->setSingleShotTimer(timer_.timer());
  }

  void TearDown() override {
    // Done here and not left to the member destructors: the window's end stops the worker, so the
    // restart below would be undone if the window went after it.
    window_.reset();
    // The window stops the process's worker; other tests of this program expect it running.
    TaskProcessor::instance().startThread();
  }

  // Opens the project and waits until the tasks the open started (the root region's mean
  // spectrum) have finished, as a user would before opening the next one.
  void open(const QString& path) {
    // Tests that expect a refusal because a task is queued call openFile() themselves: settle()
    // would wait for that task until its time runs out, since the stopped worker does not take it.
    window_->openFile(path);
    settle();
  }

  // Idle means both that nothing is queued and that nothing is running; a task taken from the
  // queue leaves a count of 0 while it still works. Events are processed on each round because a
  // finished task can hand its result to this thread, where handling it may schedule more work.
  static void settle() {
    const auto& processor = TaskProcessor::instance();
    tavriLabTestWaitUntil([&] {
      QCoreApplication::processEvents();
      return processor.getQueuedTaskCount() == 0 && !processor.hasCurrentTask();
    });
    // Delivers what the last task posted after the final round of the loop had already processed
    // its events.
    QCoreApplication::processEvents();
  }

  // Builds a small project file and returns its path. The handle used for building is local and
  // ends with the function, so the window can open the file afterwards without sharing it with the
  // test.
  QString project(const std::string& name, const TavriLabTestProject& options = {}) {
    const std::string file = folder_.file(name);
    auto storage = tavri::test::buildProject(file, {100, 200}, {{1, 2}, {3, 4}, {5, 6}});
    tavri::ms::MetaInformation global;
    if (!options.spectraType.empty()) global.setValue("SpectraType", options.spectraType);
    if (!options.axisType.empty()) global.setValue("AxisType", options.axisType);
    // Written only when an option set a value, so the default project reaches the window without
    // either key, which is the case "Spectra" in the table of TavriLabOpen.
    if (!global.getValues().empty()) storage->setGlobalMetaInformation(global);
    if (options.opticalImage) {
      storage->addOpticalImage(tavri::ms::ObjectName("Slide"), tavri::ms::ImageRecord{{'x'}, ".png"},
                               tavri::ms::TransformMatrix(), tavri::ms::TransformMatrix(), {0, 1, 2});
    }
    // Puts the content on disk before the path is handed out, as the next reader goes by the file
    // and not by this storage object.
    storage->flush();
    return QString::fromStdString(file);
  }

  // The project file as it is on disk once the window has let go of it.
  static std::shared_ptr<tavri::ms::IStorage> reopen(const QString& path) {
    // Callers either use the result as a temporary or hold it in a scope that ends before the
    // window opens the same path. Keep to that in new tests, so that the test and the window do
    // not hold one file at the same time.
    return tavri::ms::storage::hdf5::HDF5Storage::open(path.toStdString());
  }

  // Goes by the meta value "Autosave" and not by the object's name, so a bookmark merely named
  // "Autosave" is not counted. The ids let a test tell a kept bookmark from a replaced one, which
  // a count alone cannot.
  static std::vector<std::string> autosaveIds(tavri::ms::IStorage& storage) {
    std::vector<std::string> ids;
    for (const auto& bookmark : storage.getBookmarks()) {
      if (bookmark->getMetaValue("Autosave") == "true") ids.push_back(bookmark->getId());
    }
    return ids;
  }

  // Looks for an action of that name first and then for a menu, whose menuAction() carries its
  // text and enabled state. This lets "menuTools" and "actionToolROC" be handled alike. The result
  // is null when neither exists, and some tests use that to fall back to the text.
  QAction* action(const QString& objectName) const {
    auto* found = window_->findChild<QAction*>(objectName);
    if (!found) {
      if (auto* menu = window_->findChild<QMenu*>(objectName)) found = menu->menuAction();
    }
    return found;
  }

  // Returns the first action whose text matches exactly, or null. Texts are not unique:
  // "Segmentation" belongs to both actionSegmentation and actionToolClustering, so such entries
  // must be looked up by object name. Buttons of notices, such as "Restore previous session", are
  // found here too.
  QAction* actionWithText(const QString& text) const {
    for (auto* candidate : window_->findChildren<QAction*>()) {
      if (candidate->text() == text) return candidate;
    }
    return nullptr;
  }

  /// The window's own notices; the side panel's notices of tasks are its own suite's business.
  std::vector<QString> notifications() const {
    std::vector<QString> texts;
    for (auto* widget : window_->findChild<NotificationCenter*>()->getNotifications()) {
      const QString text = widget->findChild<QLabel*>()->text();
      // The notice's text decides, as both kinds sit in the same notification center. A notice of
      // the window itself that began with "Task " would be dropped as well.
      if (!text.startsWith("Task ")) texts.push_back(text);
    }
    return texts;
  }

  // A separator is an action without text, so it appears as an empty string. The "" elements in
  // the expected menus stand for those lines, and hidden entries are included; shownTexts() leaves
  // them out.
  static std::vector<QString> texts(const QMenu* menu) {
    std::vector<QString> result;
    for (const auto* entry : menu->actions()) result.push_back(entry->text());
    return result;
  }

  // Members are destroyed in reverse order, so the folder goes last, after the model and the
  // window that work on files inside it.
  tavri::test::TempDir folder_;
  // The window gets the address of this model, so the model is declared before the window and
  // outlives it. It also survives restart(), which replaces the window alone.
  TavriLabModel model_{"Model", nullptr};
  // Before the window, which gives it its delayed calls.
  tavri::test::HeldSingleShots timer_;
  std::unique_ptr<TavriLab> window_;
};

// One row of the menu table. The two flags hold the action's own state, which is separate from
// that of its menu: "Find Peaks" reads as enabled before an open although "menuTools", which
// contains it, is off at that time. The states after the open hold for a project without options.
struct TavriLabMenuEntry {
  const char* objectName;  // empty: found by its text
  const char* text;
  const char* shortcut;
  bool enabledBefore;
  bool enabledAfter;
};

// Opened project without optical image: its two Import entries go off.
const TavriLabMenuEntry TavriLabMenuEntries[] = {
    {"menuNew", "New", "", true, true},
    {"actionTofProject", "Data set", "", true, true},
    {"actionBatch", "Batch Importer", "", true, true},
    {"actionOpen", "Open", "Ctrl+O", true, true},
    {"menuImport", "Import", "", false, true},
    {"actionRastovue_result_list", "Rastovue result list", "", true, true},
    {"actionMzRange_from_CSV", "m/z intervals from CSV or clipboard", "", true, true},
    {"actionOther_h5_File", "Objects From Another Tavri Lab File", "", true, true},
    {"actionCo_Register_New_Image", "Optical Image (Co-Register new image)", "", true, false},
    {"actionRegionImport", "Region (Tavri Exchange Format)", "", true, false},
    {"", "Create 3D Object", "", false, true},
    {"actionReport_table", "Tavri Report Table", "", false, true},
    {"actionSettings", "Tavri Lab Settings", "", true, true},
    {"actionFile_Properties", "File Properties", "", false, true},
    {"actionManage_Tags_and_Filters", "Manage Tags and Filters", "", false, true},
    {"actionExit", "Exit", "Ctrl+Q", true, true},
    {"actionSave_As_Default_Profile", "Save As Default Profile", "", true, true},
    {"actionSave_Profile", "Save Profile", "", true, true},
    {"actionDelete_Current_Profile", "Delete Current Profile", "", true, true},
    {"menuPipelines", "Pipelines", "", false, true},
    {"actionSegmentation", "Segmentation", "", true, true},
    {"actionPipelineClassification", "Classification", "", true, true},
    {"menuTools", "Tools", "", false, true},
    {"actionToolNormalization", "Normalization to Peak", "", true, true},
    {"actionStructure_Detection", "Find Structured m/z values (DEV)", "", true, true},
    {"actionToolPeakPicking", "Find Peaks", "", true, true},
    {"actionToolPeakRefinement", "Move Peaks to Local Max", "", true, true},
    {"actionToolPearssonCorrelation", "Find Co-Localized m/z Values", "", true, true},
    {"actionToolROC", "Find Discriminative m/z Values (ROC)", "", true, true},
    {"actionToolHypothesisTests", "Hypothesis Tests", "", true, true},
    {"actionToolClustering", "Segmentation", "", true, true},
    {"actionToolMatrixFactorization", "Component Analysis", "", true, true},
    {"actionToolProjection", "PCA Projection (DEV)", "", true, true},
    {"menuToolClassification", "Classification", "", true, true},
    {"actionToolClassificationTrain", "Training", "", true, true},
    {"actionToolClassificationValidate", "Validation", "", true, true},
    {"actionToolClassificationClassify", "Classification", "", true, true},
    {"actionAbout", "About", "", true, true},
    {"actionHelp", "Help", "F1", true, true},
    {"actionTavri_Resource_Center", "Tavri Resource Center", "", true, true},
    {"actionCheck_for_Updates", "Check for Updates", "", true, true},
    {"actionShow_Log", "Show Log", "F5", true, true},
    {"", "Segmentation Fault", "", true, true},
    {"", "Uncaught Exception", "", true, true},
    {"", "Show Test Dialog", "", true, true},
    {"", "Unload Current File", "", true, true},
    {"", "Dump registry", "", true, true},
    {"", "Restore registry", "", true, true},
    {"", "Open Log Console", "", true, true},
};

TEST_F(TavriLabTest, MenuEntriesHaveTheirTextsShortcutsAndStatesBeforeAndAfterAnOpen) {
  auto check = [&](bool opened) {
    for (const auto& entry : TavriLabMenuEntries) {
      // Names the row and the pass in each failure below, since the same lines run for the whole
      // table twice.
      SCOPED_TRACE(std::string(entry.objectName) + " " + entry.text + (opened ? " after" : " before"));
      QAction* found = *entry.objectName ? action(entry.objectName) : actionWithText(entry.text);
      // Inside the lambda this ends the current pass only. The rows after an entry that was not
      // found go unchecked, but the test still opens the project and makes the second pass.
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->text(), entry.text);
      EXPECT_EQ(found->shortcut().toString(), entry.shortcut);
      EXPECT_EQ(found->isEnabled(), opened ? entry.enabledAfter : entry.enabledBefore);
    }
  };
  check(false);
  open(project("p.tvl"));
  // Without this a failed open would show up as a long list of wrong entry states in the second
  // pass instead of one clear cause.
  ASSERT_NE(model_.getStorage(), nullptr);
  check(true);
}

TEST_F(TavriLabTest, MenusStandInOrderWithCreate3DObjectBeforeTheSeparatorAfterImport) {
  std::vector<QString> bar;
  for (const auto* entry : window_->menuBar()->actions()) bar.push_back(entry->text());
  // ElementsAre compares order and number as well as the texts, so an added, dropped or moved
  // entry fails here.
  EXPECT_THAT(bar, ElementsAre("File", "Profiles", "Pipelines", "Tools", "Help", "Developer"));
  EXPECT_THAT(texts(window_->findChild<QMenu*>("menuFile")),
              ElementsAre("New", "Open", "Open Recent", "", "Import", "Create 3D Object", "", "Tavri Report Table", "",
                          "Tavri Lab Settings", "File Properties", "Manage Tags and Filters", "", "Exit"));
  // No saved profiles: the menu ends with its separator.
  EXPECT_THAT(texts(window_->findChild<QMenu*>("menuProfiles")),
              ElementsAre("Save As Default Profile", "Save Profile", "Delete Current Profile", ""));
  EXPECT_THAT(texts(window_->findChild<QMenu*>("menuTools")),
              ElementsAre("Normalization to Peak", "",
                          "Find Structured m/z values (DEV)", "Find Peaks", "Move Peaks to Local Max", "",
                          "Find Co-Localized m/z Values", "Find Discriminative m/z Values (ROC)", "Hypothesis Tests",
                          "", ModuleSegmentation::Name, "Component Analysis", "PCA Projection (DEV)",
                          "Classification"));
  // On macOS Qt moves entries with these roles into the application menu. With the default role it
  // would decide by the text of the entry, so the roles are pinned down here.
  EXPECT_EQ(window_->findChild<QAction*>("actionExit")->menuRole(), QAction::QuitRole);
  EXPECT_EQ(window_->findChild<QAction*>("actionAbout")->menuRole(), QAction::AboutRole);
}

TEST_F(TavriLabTest, EveryAnalysisEntryRunsItsDialogOnlyWithAProject) {
  const std::vector<std::pair<const char*, const char*>> entries = {
      {"actionToolNormalization", "Normalization to Peak"},
      {"actionStructure_Detection", "Find Structured m/z values (DEV)"},
      {"actionToolPeakPicking", "Find Peaks"},
      {"actionToolPeakRefinement", "Move Peaks to Local Max"},
      {"actionToolPearssonCorrelation", "Find Co-Localized m/z Values"},
      {"actionToolROC", "Find Discriminative m/z Values (ROC)"},
      {"actionToolHypothesisTests", "Hypothesis Tests"},
      {"actionToolClustering", "Segmentation"},
      {"actionToolMatrixFactorization", "Component Analysis"},
      {"actionToolProjection", "PCA Projection (DEV)"},
      {"actionToolClassificationTrain", "Training"},
      {"actionToolClassificationValidate", "Validation"},
      {"actionToolClassificationClassify", "Classification"},
      {"actionSegmentation", "Segmentation Pipeline"},
      {"actionPipelineClassification", "Classification Pipeline"}};
  tavri::test::ScriptedPrompts prompts;
  tavri::test::LogCapture log;
  // The entry's menu is off now, but the action itself is enabled and trigger() reaches its slot.
  // The guard being tested is therefore the one in the slot, which logs a line and opens nothing.
  action("actionToolROC")->trigger();
  EXPECT_TRUE(prompts.asked().empty());
  EXPECT_THAT(log.messages("TavriLab"), ElementsAre("actionToolROC needs an open project"));

  open(project("p.tvl"));
  std::vector<std::string> expected;
  for (const auto& [name, title] : entries) {
    // Queued before the trigger, because the trigger returns only when the dialog has ended. The
    // type ModuleBase narrows the answer to analysis dialogs, and Escape closes them without
    // starting an analysis.
    prompts.answerDialog<ModuleBase>([](ModuleBase& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    action(name)->trigger();
    expected.push_back(title);
  }
  std::vector<std::string> titles;
  for (const auto& asked : prompts.asked()) titles.push_back(asked.title.toStdString());
  // The whole lists are compared, so a dialog that came twice, was left out or came for the wrong
  // entry fails even though the loop itself checks nothing. The trigger made before the open adds
  // no title.
  EXPECT_EQ(titles, expected);
  EXPECT_EQ(window_->findChildren<QDialog*>().size(), 1u);  // only the notification area is left
}

TEST_F(TavriLabTest, TitleNamesTheOpenProjectAndNewObjectsAreProducedByThisVersion) {
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle);
  const QString path = project("p.tvl");
  // Created before the open, since a spy counts only what is emitted after its construction.
  QSignalSpy opened(window_.get(), &TavriLab::fileOpenedSuccessfully);
  open(path);
  EXPECT_EQ(opened.count(), 1);
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + path);
  // Added through the storage directly, without a menu entry or dialog. The value checked below,
  // application name plus " Version " plus version, thus has to come with objects made in an
  // opened project in general.
  const auto range = model_.getStorage()->addMzRange({{100, 101}}, tavri::ms::ObjectName("Range"));
  EXPECT_EQ(range->getMetaValue("Produced by"), "Tavri Lab 2017r Version 5.00.9510");
}

TEST_F(TavriLabTest, OpeningTheOpenFileAgainOnlyLogs) {
  const QString path = project("p.tvl");
  open(path);
  const auto storage = model_.getStorage();
  const auto title = window_->windowTitle();
  QSignalSpy opened(window_.get(), &TavriLab::fileOpenedSuccessfully);
  QSignalSpy changed(&model_, &TavriLabModel::storageChanged);
  // The spies and the log start after the first open, so they hold the traces of the second one
  // alone.
  tavri::test::LogCapture log;
  open(path);
  EXPECT_THAT(log.messages("TavriLab"), ElementsAre("Opening file " + path.toStdString(), "File is already opened"));
  // The same pointer means that the file was not closed and opened anew. The title could not show
  // that, because it would be the same either way.
  EXPECT_EQ(model_.getStorage(), storage);
  EXPECT_EQ(window_->windowTitle(), title);
  EXPECT_EQ(opened.count(), 0);
  EXPECT_EQ(changed.count(), 0);
  // Leaving a project writes an autosave bookmark, so an empty list shows that opening the same
  // path is not treated as leaving it.
  EXPECT_TRUE(autosaveIds(*storage).empty());
}

TEST_F(TavriLabTest, AQueuedTaskRefusesTheOpenWithAWarning) {
  auto& processor = TaskProcessor::instance();
  // With the worker stopped the scheduled task stays in the queue, which gives a stable "queued"
  // state. With a running worker the task could be taken at once, and the test would then meet the
  // "running" state instead.
  processor.stopThread();
  auto task = std::make_shared<TavriLabTestGateTask>();
  processor.schedule(task);
  tavri::test::LogCapture log;
  window_->openFile(project("p.tvl"));
  // Taken out before the checks: TearDown starts the worker again, and as nobody opens this gate
  // the worker would hang in run() and block the tests that follow.
  processor.remove(task);
  EXPECT_THAT(log.messages("NotificationManager"),
              ElementsAre("You can not open a new file while tasks are running"));
  EXPECT_THAT(notifications(), ElementsAre("You can not open a new file while tasks are running"));
  EXPECT_EQ(model_.getStorage(), nullptr);
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle);
}

TEST_F(TavriLabTest, OpeningAnotherProjectReplacesTheAutosaveBookmarkOfTheFirst) {
  const QString first = project("first.tvl");
  const QString second = project("second.tvl");
  open(first);
  EXPECT_THAT(notifications(), IsEmpty());
  // This open leaves the first project, and that writes the autosave bookmark into it. The next
  // open of the first file then finds the bookmark and offers it.
  open(second);
  open(first);
  // The first project's own autosave bookmark is offered.
  EXPECT_THAT(notifications(), ElementsAre("You can continue your work where you stopped last time."));
  QSignalSpy restored(&model_, &TavriLabModel::bookmarkRestored);
  actionWithText("Restore previous session")->trigger();
  EXPECT_EQ(restored.count(), 1);
  // Leaves the first project for the second time. One bookmark in the file at the end therefore
  // means that the older one was replaced; a count of 2 would mean that they pile up.
  open(second);
  // The window goes before the model is cleared, and both before the file is read, so the checks
  // below see what is on disk and not what the program still holds.
  window_.reset();
  model_.clear();

  const auto storage = reopen(first);
  const auto ids = autosaveIds(*storage);
  ASSERT_EQ(ids.size(), 1u);
  const auto bookmark = storage->getObject(ids[0]);
  EXPECT_EQ(storage->getName(*bookmark).toString(), "Autosave");
  EXPECT_EQ(bookmark->getMetaValue("Produced by"), "Tavri Lab 2017r Version 5.00.9510");
}

TEST_F(TavriLabTest, WithSaveBookmarkOffTheBookmarksOfTheProjectLeftAreNotTouched) {
  // Set before the projects are opened, so that it is in force when the first one is left.
  QSettings().setValue("Settings/SaveBookmark", false);
  const QString first = project("first.tvl");
  std::string kept;
  {
    auto storage = reopen(first);
    // Carries the same mark as a bookmark the window writes, so it would be replaced if leaving
    // the project still wrote one. Comparing its id shows that it is the very same object and not
    // a new one.
    auto bookmark = storage->addBookmark(tavri::ms::ObjectName("Autosave"), {}, {});
    bookmark->setMetaValue("Autosave", "true");
    kept = bookmark->getId();
  }
  open(first);
  open(project("second.tvl"));
  model_.clear();
  EXPECT_THAT(autosaveIds(*reopen(first)), ElementsAre(kept));
}

// A project and what the window must show for it. peakEntries is the expected state of the peak
// picking and segmentation entries, opticalImageEntries that of the co-registration and region
// import entries, and precision is the model's display precision.
struct TavriLabOpenCase {
  const char* name;
  TavriLabTestProject project;
  bool peakEntries;
  int precision;
  bool opticalImageEntries;
};

class TavriLabOpen : public TavriLabTest, public testing::WithParamInterface<TavriLabOpenCase> {};

TEST_P(TavriLabOpen, TheProjectSetsItsEntriesAndPrecision) {
  const auto& c = GetParam();
  // A peak-list project first: its disabled entries must come back.
  open(project("peaks.tvl", {"Peaks", "", false}));
  // The second open in the same window, so the expected states have to be set both ways: after the
  // peak list the peak entries are off, and for "Spectra" they must be on again.
  open(project("p.tvl", c.project));
  EXPECT_EQ(action("actionToolPeakPicking")->isEnabled(), c.peakEntries);
  EXPECT_EQ(action("actionSegmentation")->isEnabled(), c.peakEntries);
  EXPECT_EQ(model_.getDisplayPrecision(), c.precision);
  EXPECT_EQ(action("actionCo_Register_New_Image")->isEnabled(), c.opticalImageEntries);
  EXPECT_EQ(action("actionRegionImport")->isEnabled(), c.opticalImageEntries);
  // Stays on whatever the project holds, in contrast to peak picking; the peak list case would
  // catch a change that switched both off together.
  EXPECT_TRUE(action("actionToolPeakRefinement")->isEnabled());
}

// Values are matched with regard to case: "Peaks" turns the peak entries off and gives precision
// 5, while "peaks" counts as ordinary spectra with precision 3. An axis of type "Square" also
// gives 5 but leaves the entries on, and "Linear" behaves like no axis type.
INSTANTIATE_TEST_SUITE_P(
    Projects, TavriLabOpen,
    testing::Values(TavriLabOpenCase{"Spectra", {"", "", false}, true, 3, false},
                    TavriLabOpenCase{"Peaks", {"Peaks", "", false}, false, 5, false},
                    TavriLabOpenCase{"PeaksInOtherCase", {"peaks", "", false}, true, 3, false},
                    TavriLabOpenCase{"SquareAxis", {"", "Square", false}, true, 5, false},
                    TavriLabOpenCase{"OtherAxis", {"", "Linear", false}, true, 3, false},
                    TavriLabOpenCase{"OpticalImage", {"", "", true}, true, 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TavriLabTest, AnEmptyTagDictionaryGetsTwoProjectTagsThatAreKept) {
  const QString path = project("p.tvl");
  open(path);
  // Opening another project and then clearing the model makes the window let go of the first file,
  // so the tags below are read from disk.
  open(project("other.tvl"));
  model_.clear();
  auto storage = reopen(path);
  std::vector<std::string> tags;
  const StorageDictionary dictionary(storage);
  for (const auto& tag : dictionary.getTags()) tags.push_back(tag.getName());
  EXPECT_THAT(tags, ElementsAre("Project 1", "Project 2"));
}

TEST_F(TavriLabTest, AnUnreadableTagDictionaryIsReportedOnceAndItsTextKept) {
  const QString path = project("p.tvl");
  {
    // Held in a scope of its own, so the handle is released before the window opens the file.
    auto storage = reopen(path);
    auto global = storage->getGlobalMetaInformation();
    global.setValue("TagDictionary", "not a dictionary");
    storage->setGlobalMetaInformation(global);
  }
  tavri::test::ScriptedPrompts prompts;
  // Has to be queued before the open, as the box comes up inside it. A single answer fits the
  // single report that the test expects.
  prompts.answer(QMessageBox::Ok);
  open(path);
  ASSERT_NE(model_.getStorage(), nullptr);
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + path);
  {
    // The tag manager reads the dictionary again: no second report.
    tavri::test::ScriptedPrompts editor;
    // The inner prompts keep their own record. Exactly one entry in it, the editor itself, means
    // that no message box came along with the dialog.
    editor.answerDialog([](QDialog& dialog) { dialog.reject(); });
    action("actionManage_Tags_and_Filters")->trigger();
    ASSERT_EQ(editor.asked().size(), 1u);
    EXPECT_EQ(editor.asked()[0].dialogClass, "DictionaryEditor");
  }
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_THAT(prompts.boxes()[0].text.toStdString(),
              testing::StartsWith("The tag dictionary of this project cannot be read: "));
  open(project("other.tvl"));
  model_.clear();
  // The text must still be there after the project has been opened, looked at in the editor and
  // left. The two default tags that an empty dictionary gets must not be written over it.
  EXPECT_EQ(reopen(path)->getGlobalMetaInformation().getValue("TagDictionary"), "not a dictionary");
}

TEST_F(TavriLabTest, AFailedOpenKeepsTheOpenProjectWithItsNameAndEntries) {
  const QString path = project("p.tvl");
  open(path);
  const auto storage = model_.getStorage();
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  tavri::test::LogCapture log;
  // The path lies in the temporary folder but no file is created for it, so the open fails for a
  // reason the test controls.
  const QString missing = QString::fromStdString(folder_.file("missing.tvl"));
  open(missing);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Warning");
  EXPECT_EQ(prompts.boxes()[0].text, "File " + missing + " not found.");
  // Pointer equality shows that the project stayed open throughout; closing and opening it again
  // would give another storage object.
  EXPECT_EQ(model_.getStorage(), storage);
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + path);
  for (const char* name : {"menuImport", "menuTools", "menuPipelines", "actionReport_table", "actionFile_Properties",
                           "actionManage_Tags_and_Filters"}) {
    EXPECT_TRUE(action(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(actionWithText("Create 3D Object")->isEnabled());
  // Only the last line is compared, because other lines can precede it, for example the one that
  // announces the file being opened.
  EXPECT_EQ(log.messages("TavriLab").back(), "Open File Failed");
}

TEST_F(TavriLabTest, UnloadingTheFileLeavesNoProjectNamedAndItsEntriesGuarded) {
  open(project("p.tvl"));
  actionWithText("Unload Current File")->trigger();
  EXPECT_EQ(model_.getStorage(), nullptr);
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle);
  EXPECT_FALSE(action("menuTools")->isEnabled());
  EXPECT_FALSE(action("menuImport")->isEnabled());
  // Even when reached another way, an entry does nothing without a project.
  tavri::test::ScriptedPrompts prompts;
  tavri::test::LogCapture log;
  // The Tools menu is off, yet the action in it is still enabled, so trigger() runs its slot just
  // as a shortcut or a call from code could.
  action("actionToolPeakPicking")->trigger();
  for (const char* slot : {"on_actionRastovue_result_list_triggered", "on_actionMzRange_from_CSV_triggered",
                           "on_actionOther_h5_File_triggered", "on_actionCo_Register_New_Image_triggered",
                           "on_actionRegionImport_triggered", "onActionRegisterImagesTriggered",
                           "on_actionManage_Tags_and_Filters_triggered", "on_actionReport_table_triggered",
                           "on_actionFile_Properties_triggered"}) {
    // Invoked by name, which works for slots that are not public. The result is not looked at: a
    // name that no longer exists would run nothing and show up as a gap in the log lines compared
    // below.
    QMetaObject::invokeMethod(window_.get(), slot);
  }
  EXPECT_TRUE(prompts.asked().empty()) << "no dialog and no box";
  EXPECT_THAT(log.messages("TavriLab"),
              ElementsAre("actionToolPeakPicking needs an open project", "actionRastovue_result_list needs an open project",
                          "actionMzRange_from_CSV needs an open project", "actionOther_h5_File needs an open project",
                          "actionCo_Register_New_Image needs an open project",
                          "actionRegionImport needs an open project", "Create 3D Object needs an open project",
                          "actionManage_Tags_and_Filters needs an open project",
                          "actionReport_table needs an open project",
                          "actionFile_Properties needs an open project"));
}

TEST_F(TavriLabTest, TheSessionOfferForABookmarkRemovedSinceRestoresNothing) {
  const QString path = project("p.tvl");
  {
    auto storage = reopen(path);
    storage->addBookmark(tavri::ms::ObjectName("Autosave"), {}, {})->setMetaValue("Autosave", "true");
  }
  open(path);
  // The pointer is held so that the id is still at hand for the expected log line after the object
  // has left the project.
  const auto bookmark = model_.getStorage()->getBookmarks().at(0);
  model_.getStorage()->removeObject(*bookmark);
  QSignalSpy restored(&model_, &TavriLabModel::bookmarkRestored);
  tavri::test::LogCapture log;
  // The notice was posted when the file was opened and is still shown. Its action must look the
  // bookmark up at the time of the click instead of relying on what was there at the open.
  actionWithText("Restore previous session")->trigger();
  EXPECT_EQ(restored.count(), 0);
  EXPECT_THAT(log.messages("TavriLab"), ElementsAre("The autosave bookmark " + bookmark->getId() + " is gone"));
}

TEST_F(TavriLabTest, WhileAnOpenRunsAnotherOpenAndACloseAreRefused) {
  // A hidden window would make the later check of isVisible() meaningless, as it could not tell a
  // refused close from one that went through.
  window_->show();
  const QString other = project("other.tvl");
  tavri::test::ScriptedPrompts prompts;
  tavri::test::LogCapture log;
  // Starts as true, so the check for false also fails if the answer below does not run at all.
  bool closed = true;
  // The open assistant's error box is open inside the open.
  prompts.answer(QMessageBox::Ok, [&] {
    // Runs while the box is up, which means that the outer openFile() is still on the stack. Both
    // calls are therefore nested in a running open and have to be turned away, as either would
    // change the project under it.
    window_->openFile(other);
    closed = window_->close();
  });
  window_->openFile(QString::fromStdString(folder_.file("missing.tvl")));
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(model_.getStorage(), nullptr);
  const auto messages = log.messages("TavriLab");
  // Counted and not compared as a whole list, since the failing outer open logs lines of its own.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Another file is being opened, not opening " + other.toStdString()), 1);
  // Afterwards both work.
  window_->openFile(other);
  EXPECT_NE(model_.getStorage(), nullptr);
}

// A way of closing the window. The returned bool is not evaluated; the test judges by visibility,
// storage and worker, which both ways must bring to the same state.
struct TavriLabCloseCase {
  const char* name;
  std::function<bool(TavriLab&)> close;
};

class TavriLabClose : public TavriLabTest, public testing::WithParamInterface<TavriLabCloseCase> {};

TEST_P(TavriLabClose, IsRefusedWhileATaskRunsThenWritesTheAutosaveBookmark) {
  const QString path = project("p.tvl");
  window_->show();
  open(path);
  auto task = std::make_shared<TavriLabTestGateTask>();
  auto& processor = TaskProcessor::instance();
  processor.schedule(task);
  // Schedule returns before the worker has taken the task. Waiting here makes sure that the
  // refusal is for a running task and not for one that is still queued.
  tavriLabTestWaitUntil([&] { return processor.hasCurrentTask(); });
  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Ok);
    GetParam().close(*window_);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, "Cannot Close Tavri Lab");
    EXPECT_EQ(prompts.boxes()[0].text, "Cancel all scheduled or working tasks before exit");
  }
  EXPECT_TRUE(window_->isVisible());
  EXPECT_NE(model_.getStorage(), nullptr);
  // Lets the worker finish; settle() then returns only when queue and worker are empty, so the
  // second close meets no task and must go through.
  task->open();
  settle();

  GetParam().close(*window_);
  EXPECT_FALSE(window_->isVisible());
  // The close lets go of the project and stops the worker while the window object still exists.
  // That is why the file can be reopened below without destroying the window first.
  EXPECT_EQ(model_.getStorage(), nullptr);
  EXPECT_FALSE(processor.isRunning());
  EXPECT_EQ(autosaveIds(*reopen(path)).size(), 1u);
}

// "Exit" (Ctrl+Q) and the title bar's close button end in the same close event.
INSTANTIATE_TEST_SUITE_P(
    Ways, TavriLabClose,
    testing::Values(TavriLabCloseCase{"TitleBar", [](TavriLab& window) { return window.close(); }},
                    TavriLabCloseCase{"Exit",
                                      [](TavriLab& window) {
                                        window.findChild<QAction*>("actionExit")->trigger();
                                        // trigger() tells nothing about the outcome, so a fixed
                                        // value fills the signature.
                                        return true;
                                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TavriLabTest, MzImagesWithIntervalsAreOfferedInTheNextProject) {
  open(project("first.tvl"));
  // The list belongs to the model, not to the project, so this reference stays usable across the
  // open below.
  auto& images = model_.getSpectraGroupModel().getMzImageModels();
  images.at(0)->setMzRange({{100, 100.5}});
  images.add();  // empty: not offered
  // Three images now exist: with an interval, empty, with an interval. Two of them are worth
  // offering, which is where the "+ 2" below comes from.
  images.add()->setMzRange({{200, 200.5}});
  open(project("second.tvl"));
  // The text has two spaces before "m/z". The lookup of the button below compares exactly, so both
  // places have to follow if the wording changes.
  EXPECT_THAT(notifications(), ElementsAre("Restore previous  m/z images"));
  // Read after the second open, so the result does not depend on how many images an open leaves in
  // the list. The restored ones are then found at the positions before and before + 1.
  const auto before = images.size();
  actionWithText("Restore previous  m/z images")->trigger();
  ASSERT_EQ(images.size(), before + 2);
  EXPECT_EQ(images.at(static_cast<int>(before))->getMzRange().size(), 1u);
  EXPECT_EQ(images.at(static_cast<int>(before) + 1)->getMzRange().size(), 1u);
}

TEST_F(TavriLabTest, OnlyAnEmptyMzImageOffersNothing) {
  // The model starts with one image, the one the previous test reaches as at(0). It has no
  // interval here, so there is nothing to carry over and no notice.
  open(project("first.tvl"));
  open(project("second.tvl"));
  EXPECT_THAT(notifications(), IsEmpty());
}

TEST_F(TavriLabTest, ForcedCloseEndsTheLoopWithThreeAndWritesNoBookmark) {
  const QString path = project("p.tvl");
  window_->show();
  open(path);
  // A call made before exec() could not end a loop that has not started yet, so the slot is queued
  // and runs as one of the first events of the loop.
  QTimer::singleShot(0, window_.get(), [&] {
    QMetaObject::invokeMethod(window_.get(), "closeApplicationFromStartDialog");
  });
  // The value 3 tells this exit from an ordinary one, which returns 0 as in the test of the HDF5
  // exception signal.
  EXPECT_EQ(QApplication::exec(), 3);
  window_.reset();
  // The counterpart of TavriLabClose, where an ordinary close leaves exactly one bookmark in the
  // file.
  EXPECT_TRUE(autosaveIds(*reopen(path)).empty());
}

TEST_F(TavriLabTest, TheCentralAreaHoldsTheViewsThePlotAndTheSidePanel) {
  auto* views = window_->findChild<QWidget*>("viewManager");
  auto* plot = window_->findChild<QWidget*>("plotter");
  auto* panel = window_->findChild<QWidget*>("legend");
  ASSERT_TRUE(views && plot && panel);
  // Class names are compared as strings, so the test needs no headers of these widgets, and a
  // subclass with its own meta object would be noticed.
  EXPECT_STREQ(views->metaObject()->className(), "ViewManager");
  EXPECT_STREQ(plot->metaObject()->className(), "ModelConnectedPlotter");
  EXPECT_STREQ(panel->metaObject()->className(), "ModelControl");
  auto* splitter = window_->findChild<QSplitter*>("splitter");
  auto* outer = window_->findChild<QSplitter*>("splitter_2");
  ASSERT_TRUE(splitter && outer);
  EXPECT_EQ(splitter->orientation(), Qt::Vertical);
  EXPECT_EQ(outer->orientation(), Qt::Horizontal);
  // The inner splitter puts the views above the plot, the outer one puts that pair to the left of
  // the side panel. Which widget has which index also matters for the saved splitter states, which
  // hold sizes by position.
  EXPECT_EQ(splitter->widget(0), views);
  EXPECT_EQ(splitter->widget(1), plot);
  EXPECT_EQ(outer->widget(0), splitter);
  EXPECT_EQ(outer->widget(1), panel);
  EXPECT_EQ(plot->minimumSize(), QSize(660, 200));
  EXPECT_EQ(panel->minimumSize(), QSize(360, 0));
  EXPECT_EQ(window_->minimumSize(), QSize(1024, 700));
  EXPECT_EQ(window_->size(), QSize(1025, 700));
  EXPECT_THAT(window_->menuBar()->styleSheet().toStdString(), testing::StartsWith("QMenuBar{\nbackground-color: #F0F0F0;\n}"));
}

TEST_F(TavriLabTest, AnHdf5ExceptionSignalEndsTheEventLoop) {
  // Emitted from inside the running loop for the same reason as in the forced close: quitting has
  // no effect before exec().
  QTimer::singleShot(0, window_.get(), [&] { Q_EMIT window_->H5ExceptionOccurred(); });
  EXPECT_EQ(QApplication::exec(), 0);
}

// One menu entry, the class of the dialog it runs and the log line that goes with it. An empty
// logged text means that the log is not checked for that entry, not that it must be empty.
struct TavriLabFileEntry {
  const char* entry;  // object name, or the text of an entry without one
  const char* dialog;
  const char* logged;
};

TEST_F(TavriLabTest, FileEntriesRunTheirDialogsOverTheOpenProject) {
  const TavriLabFileEntry entries[] = {
      {"actionRastovue_result_list", "ImportVrlFileDialog", "Executing vrl-file Importer"},
      {"actionMzRange_from_CSV", "SpreadsheetImporterDialog", "Executing Spreadsheet Importer"},
      {"actionOther_h5_File", "StorageImportWizard", ""},
      {"actionCo_Register_New_Image", "CoRegistrationWizard", ""},
      {"actionRegionImport", "RegionImportWizard", ""},
      {"Create 3D Object", "RegistrationWizard", ""},
      {"actionManage_Tags_and_Filters", "DictionaryEditor", ""},
      {"actionTofProject", "ImporterWizard", "Executing Importer"},
      {"actionReport_table", "TableDialog", ""},
      {"actionSettings", "GeneralSettingsDialog", ""},
      {"actionFile_Properties", "FileSettingsDialog", ""},
      {"actionSave_Profile", "SaveProfileDialog", ""},
  };
  // The optical image is needed because the co-registration and region import entries are off
  // without one, and a disabled action ignores trigger().
  open(project("p.tvl", {"", "", true}));
  // A section on the optical image: without one the 3-D registration warns instead of opening.
  const auto storage = model_.getStorage();
  storage->addRegion(*storage->getRootRegion(), tavri::ms::ObjectName("Section"), {0, 1});
  QSignalSpy registrations(&model_, &TavriLabModel::registrationsChanged);
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.entry);
    tavri::test::ScriptedPrompts prompts;
    // Each dialog is rejected, so no import or edit changes the project, and the following entries
    // start from the same state.
    prompts.answerDialog([](QDialog& dialog) { dialog.reject(); });
    tavri::test::LogCapture log;
    // A single column serves both kinds of entry: "Create 3D Object" has no object name, so the
    // first lookup yields null and the text is used.
    QAction* found = action(entry.entry) ? action(entry.entry) : actionWithText(entry.entry);
    ASSERT_NE(found, nullptr);
    found->trigger();
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].dialogClass, entry.dialog);
    if (*entry.logged) {
      EXPECT_THAT(log.messages("TavriLab"), ElementsAre(entry.logged));
    }
  }
  // After the 3-D registration the views learn about new registrations.
  EXPECT_EQ(registrations.count(), 1);
}

TEST_F(TavriLabTest, AMissingBatchImporterIsNotReported) {
  tavri::test::ScriptedPrompts prompts;
  action("actionBatch")->trigger();
  // Gives a report that was posted to the event loop the chance to appear; without this the checks
  // below could pass too early.
  QCoreApplication::processEvents();
  EXPECT_TRUE(prompts.asked().empty()) << "neither a box nor a dialog";
  EXPECT_THAT(notifications(), IsEmpty());
}

TEST_F(TavriLabTest, CoRegistrationWithoutAnOpticalImageIsRefused) {
  open(project("p.tvl"));
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  // The entry is off for such a project; the slot is reached directly.
  QMetaObject::invokeMethod(window_.get(), "on_actionCo_Register_New_Image_triggered");
  // Counts boxes and dialogs together, so one entry means that the wizard did not open after the
  // box was dismissed.
  ASSERT_EQ(prompts.asked().size(), 1u) << "the box and no dialog";
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "No image to co-register in the data set");
}

// Chooses a file in the next open-file dialog, or cancels it with an empty name.
class TavriLabTestFileChooser : public QObject {
public:
  explicit TavriLabTestFileChooser(QString file) : file_(std::move(file)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      // The timer keeps firing through the whole life of the dialog. The test for visibility skips
      // the passes before it is shown and after it has been accepted.
      if (!dialog || !dialog->isVisible()) return;
      // Read before the dialog is ended. In a test that expects no dialog an empty title is the
      // proof that none came up.
      title = dialog->windowTitle();
      folder = dialog->directory().absolutePath();
      hadParent = dialog->parentWidget() != nullptr;
      if (file_.isEmpty()) {
        dialog->reject();
      } else {
        dialog->selectFile(file_);
        // QFileDialog::accept() is protected while QDialog::accept() is public. The call through
        // the base class is allowed and, being virtual, still runs the file dialog's own version
        // with the selected file.
        static_cast<QDialog*>(dialog)->accept();
      }
    });
    timer_.start(0);
  }
  QString title;
  QString folder;
  // Starts as true, so a test that expects no parent also fails when no dialog was seen.
  bool hadParent = true;

private:
  QString file_;
  QTimer timer_;
};

// What the open-file dialog showed when it came up.
struct TavriLabTestFileDialogSeen {
  QString title;
  QString folder;
  bool hadParent = true;
};

// Answers the next open-file dialog: chooses the file, or cancels with an empty name.
void tavriLabTestChooseFile(ScriptedPrompts& prompts, const QString& file, TavriLabTestFileDialogSeen& seen) {
  // The file name is copied into the answer, but seen is held by reference and written when the
  // dialog comes up. The object passed in must therefore live until the triggering call has
  // returned.
  prompts.answerDialog<QFileDialog>([file, &seen](QFileDialog& dialog) {
    seen.title = dialog.windowTitle();
    seen.folder = dialog.directory().absolutePath();
    seen.hadParent = dialog.parentWidget() != nullptr;
    if (file.isEmpty()) {
      dialog.reject();
      return;
    }
    dialog.selectFile(file);
    // Goes through the base class as in TavriLabTestFileChooser, because accept() is not public in
    // QFileDialog.
    static_cast<QDialog&>(dialog).accept();
  });
}

// The classes of the dialogs asked, other than file dialogs.
std::vector<std::string> tavriLabTestDialogClasses(const ScriptedPrompts& prompts) {
  std::vector<std::string> classes;
  for (const auto& asked : prompts.asked()) {
    // Message boxes have a kind of their own and file dialogs are checked through other means, so
    // what is left are the dialogs that a choice led to, such as the importer.
    if (asked.kind == ScriptedPrompts::Kind::Dialog && asked.dialogClass != "QFileDialog") {
      classes.push_back(asked.dialogClass.toStdString());
    }
  }
  return classes;
}

// One outcome of File > Open. importAnswer matters only for "scan.QSX", where the window asks
// whether to run the importer; for the other rows it is a filler.
struct TavriLabOpenDialogCase {
  const char* name;
  const char* file;  // empty: the dialog is cancelled
  QMessageBox::StandardButton importAnswer;
  bool folderStored;
  bool imported;
  bool opened;
};

class TavriLabOpenDialog : public TavriLabTest, public testing::WithParamInterface<TavriLabOpenDialogCase> {};

TEST_P(TavriLabOpenDialog, OpensProjectsOffersTheImporterForSequencesAndKeepsTheFolder) {
  const auto& c = GetParam();
  project("p.tvl");
  // The content is a single letter, so the offer of the importer has to rest on the file name. The
  // suffix is in capitals although the message speaks of *.qsx, which covers a comparison without
  // regard to case.
  std::ofstream(folder_.file("scan.QSX")) << "x";
  const QString previous = QString::fromStdString(folder_.file("previous"));
  // Created for real, because a file dialog cannot start in a folder that does not exist, and the
  // check of its start folder would then fail.
  QDir().mkpath(previous);
  QSettings().setValue("LastLoadDir", previous);

  ScriptedPrompts prompts;
  TavriLabTestFileDialogSeen chooser;
  tavriLabTestChooseFile(prompts, *c.file ? QString::fromStdString(folder_.file(c.file)) : QString(), chooser);
  // Answers are queued in the order in which the window will ask: file dialog, then the question,
  // then the importer. They are queued only where they are expected.
  if (std::string(c.file) == "scan.QSX") prompts.answer(c.importAnswer);
  if (c.imported) prompts.answerDialog([](QDialog& dialog) { dialog.reject(); });
  action("actionOpen")->trigger();

  EXPECT_EQ(chooser.title, "Open File");
  EXPECT_EQ(chooser.folder, previous);
  EXPECT_FALSE(chooser.hadParent);  // the window is still hidden
  // The stored folder moves on only when the choice led somewhere. After a cancelled dialog or a
  // declined import it is still the previous one.
  EXPECT_EQ(QSettings().value("LastLoadDir").toString(),
            c.folderStored ? QString::fromStdString(folder_.path().string()) : previous);
  EXPECT_EQ(tavriLabTestDialogClasses(prompts),
            c.imported ? std::vector<std::string>{"ImporterWizard"} : std::vector<std::string>{});
  EXPECT_EQ(model_.getStorage() != nullptr, c.opened);
  if (std::string(c.file) == "scan.QSX") {
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text,
              "Tavri Lab can not open Rastovue Sequences (*.qsx) files directly. The data needs to be imported "
              "first. Do you want to open the importer?");
  } else {
    EXPECT_TRUE(prompts.boxes().empty());
  }
}

// "Project" opens the file and stores its folder. A sequence with Yes runs the importer and stores
// the folder as well, but opens no project, since the importer is rejected; with No it stores
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Answers, TavriLabOpenDialog,
    testing::Values(TavriLabOpenDialogCase{"Cancelled", "", QMessageBox::No, false, false, false},
                    TavriLabOpenDialogCase{"Project", "p.tvl", QMessageBox::No, true, false, true},
                    TavriLabOpenDialogCase{"SequenceImported", "scan.QSX", QMessageBox::Yes, true, true, false},
                    TavriLabOpenDialogCase{"SequenceNotImported", "scan.QSX", QMessageBox::No, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// File > Open in the shown window, reached with its key: what is not a project leaves the open
// one open; data files that only the import reads offer it.
struct TavriLabOpenOverCase {
  const char* name;
  const char* file;
  QMessageBox::StandardButton importAnswer;
  const char* boxTitle;  // "" when no box comes up
  const char* boxText;
  bool imported;
  bool otherOpened;
};

class TavriLabOpenOver : public TavriLabTest, public testing::WithParamInterface<TavriLabOpenOverCase> {};

TEST_P(TavriLabOpenOver, KeepsTheOpenProjectUntilAnotherHasOpened) {
  const auto& c = GetParam();
  const QString first = project("p.tvl");
  const QString other = project("other.tvl");
  std::ofstream(folder_.file("notes.txt")) << "measured on Monday";
  // Well-formed XML but no usable data set; the importer is rejected in this test, so the content
  // is not needed beyond that.
  std::ofstream(folder_.file("scan.imzML")) << "<?xml version=\"1.0\"?><mzML/>";
  open(first);
  window_->show();
  window_->activateWindow();
  // A window shortcut fires only in the active window, and activation is asynchronous on most
  // platforms. Without this wait the key could arrive too early and be lost.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  ASSERT_GT(window_->width(), 0);

  ScriptedPrompts prompts;
  TavriLabTestFileDialogSeen chooser;
  tavriLabTestChooseFile(prompts, QString::fromStdString(folder_.file(c.file)), chooser);
  // The two box titles stand for the two kinds of outcome: a warning can only be confirmed, while
  // the information box asks a question that the row answers with Yes or No.
  if (std::string(c.boxTitle) == "Warning") prompts.answer(QMessageBox::Ok);
  if (std::string(c.boxTitle) == "Information") prompts.answer(c.importAnswer);
  if (c.imported) prompts.answerDialog([](QDialog& dialog) { dialog.reject(); });
  // Through the window, as the key of a keyboard arrives: the shortcut map sees it.
  QTest::keyClick(window_->windowHandle(), Qt::Key_O, Qt::ControlModifier);
  // The key click returns after the dialogs have ended, but a project opened by it may still have
  // tasks running, such as the mean spectrum of its root region.
  settle();

  EXPECT_EQ(chooser.title, "Open File");
  if (*c.boxTitle == 0) {
    EXPECT_TRUE(prompts.boxes().empty());
  } else {
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, c.boxTitle);
    EXPECT_EQ(prompts.boxes()[0].text, c.boxText);
  }
  EXPECT_EQ(tavriLabTestDialogClasses(prompts),
            c.imported ? std::vector<std::string>{"ImporterWizard"} : std::vector<std::string>{});
  const QString shown = c.otherOpened ? other : first;
  ASSERT_NE(model_.getStorage(), nullptr);
  // Compares the storage itself in addition to the title, so a title that was changed too early,
  // or not at all, cannot hide which file is open.
  EXPECT_EQ(QString::fromStdString(model_.getStorage()->getFileName()), shown);
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + shown);
  EXPECT_TRUE(action("menuTools")->isEnabled());
}

// The text file is refused with a warning and the imzML file leads to the offer of the importer.
// In these three rows "p.tvl" stays open whatever the answer; only "other.tvl", a project, takes
// its place, and without a box.
INSTANTIATE_TEST_SUITE_P(
    Files, TavriLabOpenOver,
    testing::Values(
        TavriLabOpenOverCase{"TextFile", "notes.txt", QMessageBox::No, "Warning", "This file is not HDF5 file.",
                             false, false},
        TavriLabOpenOverCase{"ImzmlImported", "scan.imzML", QMessageBox::Yes, "Information",
                             "Tavri Lab can not open imzML files (*.imzML) directly. The data needs to be imported "
                             "first. Do you want to open the importer?",
                             true, false},
        TavriLabOpenOverCase{"ImzmlNotImported", "scan.imzML", QMessageBox::No, "Information",
                             "Tavri Lab can not open imzML files (*.imzML) directly. The data needs to be imported "
                             "first. Do you want to open the importer?",
                             false, false},
        TavriLabOpenOverCase{"OtherProject", "other.tvl", QMessageBox::No, "", "", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TavriLabTest, F1InTheShownWindowOpensTheUserGuideBesideTheProgram) {
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  // Stands in for the desktop's handler of file addresses, so that the address is recorded and no
  // viewer starts. It must exist before the key is pressed.
  tavri::test::DesktopUrlRecorder guide("file");
  QTest::keyClick(window_->windowHandle(), Qt::Key_F1);
  EXPECT_THAT(guide.urls,
              ElementsAre(QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/help.pdf").toString()));
}

// The guide the program's build lays out beside the program: a PDF of several pages.
TEST(TavriLabUserGuide, IsAPdfOfSeveralPagesBesideTheProgram) {
  std::ifstream in(TAVRI_HELP_PDF, std::ios::binary);
  ASSERT_TRUE(in) << TAVRI_HELP_PDF;
  // Opened in binary mode and read whole, because the checks below work on exact positions and
  // bytes.
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // The end marker must be among the last 16 bytes, which leaves room for line ends after it. For
  // a file shorter than 16 bytes the subtraction wraps around to a huge position, find() returns
  // npos and the check fails as it should.
  EXPECT_NE(pdf.find("%%EOF", pdf.size() - 16), std::string::npos);
  std::size_t pages = 0;
  for (auto at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1)) {
    // "/Type /Page" is also the beginning of "/Type /Pages", the nodes of the page tree. Comparing
    // 12 characters sorts those out: a file with one "/Type /Pages" and two "/Type /Page" entries
    // counts 2 pages, not 3.
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  EXPECT_GE(pages, 2u);
}

TEST_F(TavriLabTest, TheOpenEntryIsRefusedWhileTasksAreQueued) {
  auto& processor = TaskProcessor::instance();
  processor.stopThread();
  auto task = std::make_shared<TavriLabTestGateTask>();
  processor.schedule(task);
  // Would choose the file if a dialog came up, so a wrongly admitted open ends with a failed check
  // and does not hang.
  TavriLabTestFileChooser chooser(QString::fromStdString(project("p.tvl").toStdString()));
  action("actionOpen")->trigger();
  // As in the test of openFile(), the task has to go before TearDown starts the worker again.
  processor.remove(task);
  EXPECT_TRUE(chooser.title.isEmpty());
  EXPECT_THAT(notifications(), ElementsAre("You can not open a new file while tasks are running"));
}

// Each open shows the project's root region, whose mean spectrum is calculated in the
// background; nothing of that keeps a project open once another one is shown.
TEST_F(TavriLabTest, ProjectsOpenAgainAfterEachOtherWithTheirRootRegionShown) {
  const QString first = project("first.tvl");
  const QString second = project("second.tvl");
  tavri::test::ScriptedPrompts prompts;
  // The list belongs to the model and is the same object in all four rounds, so one reference is
  // enough.
  auto& regions = model_.getRegions();
  // The second round finds the mean spectra calculated: no task runs then.
  for (const QString& path : {first, second, first, second}) {
    SCOPED_TRACE(path.toStdString());
    const QString other = path == first ? second : first;
    open(path);
    ASSERT_NE(model_.getStorage(), nullptr);
    EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + path);
    // Exactly one region means that the one of the project shown before has been dropped; the ids
    // below then show that the remaining one belongs to the current file.
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions.at(0)->getId(), model_.getStorage()->getRootRegion()->getId());
    EXPECT_FALSE(regions.at(0)->getMeanSpectrumModel().isNull());
    // The project left is free: it opens elsewhere meanwhile.
    EXPECT_NO_THROW(EXPECT_NE(reopen(other), nullptr));
  }
  EXPECT_TRUE(prompts.boxes().empty());
}

class TavriLabUpdateTest : public TavriLabTest {
protected:
  void SetUp() override {
    // The base has to run first, as it makes the window and clears the settings. Setting the feed
    // address afterwards makes it the one that is in force when the check runs.
    TavriLabTest::SetUp();
    UpdateFramework::setAppcastUrl(feedUrl());
  }

  QString feedUrl() const { return server_.url("/2017r/update.xml"); }

  // The feed offers this version from now on.
  void offer(const QByteArray& version) {
    // Replaces the answer for this path with a minimal feed item. Only the version attribute is of
    // interest to the tests; the length is a filler.
    server_.answer("/2017r/update.xml", "<enclosure sparkle:version=\"" + version + "\" length=\"0\"/>\n");
  }

  // Runs the delayed check and waits for the feed's answer.
  void runTheCheck() {
    // Runs the call that the window handed to the held timer, so no test has to wait 2.5 seconds.
    // It makes the checker that the next line looks for.
    timer_.runAll();
    ASSERT_EQ(checkers().size(), 1u);
    // Created right after the check was started and before events are processed again. The network
    // answer needs the event loop, which first runs inside wait(), so the signal cannot slip past
    // the spy.
    QSignalSpy done(checkers()[0], &UpdateChecker::done);
    ASSERT_TRUE(done.wait(60000));
    // Exactly one request, which would also reveal a second check started by another show of the
    // window.
    EXPECT_THAT(server_.requests(), ElementsAre("/2017r/update.xml"));
  }

  std::vector<UpdateChecker*> checkers() const {
    auto found = window_->findChildren<UpdateChecker*>();
    return std::vector<UpdateChecker*>(found.begin(), found.end());
  }

  // Returns null unless exactly one notice is shown, so callers must check the result. Unlike
  // notifications() it counts notices of tasks too, which fits these tests because they open no
  // project.
  NotificationWidget* onlyNotification() const {
    const auto& shown = window_->findChild<NotificationCenter*>()->getNotifications();
    return shown.size() == 1 ? shown.front() : nullptr;
  }

  tavri::test::StubHttpServer server_;
};

TEST_F(TavriLabUpdateTest, TheFirstShowAsksTheFeedOnceAndANewerVersionIsPosted) {
  offer("5.01.9600");
  window_->show();
  window_->hide();
  window_->show();
  // The window was shown twice, yet one call is held: the check belongs to the first show only. At
  // this point it is merely scheduled, so no checker exists yet.
  EXPECT_THAT(timer_.delays(), ElementsAre(2500));
  EXPECT_TRUE(checkers().empty());
  runTheCheck();
  EXPECT_THAT(notifications(), ElementsAre("An update to version 5.01.9600 is available"));
  auto* shown = onlyNotification();
  ASSERT_NE(shown, nullptr);
  EXPECT_THAT(shown->styleSheet().toStdString(), testing::HasSubstr("background: #cefcce;"));
  ASSERT_NE(shown->findChild<QTimer*>(), nullptr);
  EXPECT_EQ(shown->findChild<QTimer*>()->interval(), 6000);

  // "Update now" hands over to the update framework's own dialog a quarter second later.
  const int before = UpdateFramework::getUiCheckCount();
  actionWithText("Update now")->trigger();
  // The check's own delay has been run and is gone from the list, so the 250 ms of the hand-over
  // stand alone.
  EXPECT_THAT(timer_.delays(), ElementsAre(250));
  EXPECT_EQ(UpdateFramework::getUiCheckCount(), before);
  timer_.runAll();
  EXPECT_EQ(UpdateFramework::getUiCheckCount(), before + 1);
  window_->hide();
  window_->show();
  // A window that is shown again after all this must not schedule another check.
  EXPECT_TRUE(timer_.delays().empty());
}

TEST_F(TavriLabUpdateTest, NoNewerVersionPostsNothing) {
  // The same version that SetUp gives the application: an equal version does not count as newer.
  offer("5.00.9510");
  window_->show();
  runTheCheck();
  EXPECT_THAT(notifications(), IsEmpty());
}

TEST_F(TavriLabUpdateTest, TheFeedsVersionIsShownAsPlainText) {
  // Its fields read as 9, 0 and 0: newer.
  offer("9.<b>0</b>.0");
  window_->show();
  runTheCheck();
  auto* shown = onlyNotification();
  ASSERT_NE(shown, nullptr);
  auto* label = shown->findChild<QLabel*>();
  // With automatic detection QLabel would take the tags as markup and show a bold 0. Text from the
  // network must appear as it came, and the expected text below contains the tags literally.
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text(), "An update to version 9.<b>0</b>.0 is available");
}

TEST_F(TavriLabUpdateTest, CheckForUpdatesAsksTheUpdateFrameworkAtOnce) {
  const int before = UpdateFramework::getUiCheckCount();
  action("actionCheck_for_Updates")->trigger();
  EXPECT_EQ(UpdateFramework::getUiCheckCount(), before + 1);
  // The menu entry asks directly, in contrast to "Update now" in the notice and "Update" in the
  // start dialog, which both wait 250 ms.
  EXPECT_TRUE(timer_.delays().empty());
}

// Makes one choice in the start dialog while it runs, as its buttons do: close, then signal.
class TavriLabTestStartChoice : public QObject {
public:
  explicit TavriLabTestStartChoice(std::function<void(StartDialog&)> choose) : choose_(std::move(choose)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<StartDialog*>(QApplication::activeModalWidget());
      // The choice can open further dialogs with event loops of their own, in which this timer
      // goes on firing. The flag keeps the choice from being made a second time.
      if (!dialog || !dialog->isVisible() || chosen) return;
      chosen = true;
      // Read here because the dialog belongs to the call that runs it and may be gone once that
      // call returns.
      feedUrl = dialog->getUpdateFeedUrl();
      hadParent = dialog->parentWidget() != nullptr;
      dialog->close();
      // Runs after close() but still inside the dialog's loop, so the object exists and can emit
      // its signal.
      choose_(*dialog);
    });
    timer_.start(0);
  }
  bool chosen = false;
  bool hadParent = true;
  QString feedUrl;

private:
  std::function<void(StartDialog&)> choose_;
  QTimer timer_;
};

// One choice in the start dialog and what follows from it. delaysAfterShow lists the calls that
// are waiting once the window has been shown: 2500 is the regular update check, and an empty list
// means that the choice suppressed it.
struct TavriLabStartCase {
  const char* name;
  std::function<void(StartDialog&, const QString& project)> choose;
  std::vector<std::string> dialogs;  // what the choice ran
  bool opened;
  std::vector<int> delaysAfterShow;
};

class TavriLabStart : public TavriLabUpdateTest, public testing::WithParamInterface<TavriLabStartCase> {};

TEST_P(TavriLabStart, EachChoiceRunsItsEntryAndOnlySomeSuppressTheUpdateCheck) {
  const auto& c = GetParam();
  const QString path = project("p.tvl");
  tavri::test::DesktopUrlRecorder manual("file");
  // An empty name cancels the file dialog, so the choice "Open" ends without a project and without
  // blocking the test.
  TavriLabTestFileChooser cancelOpen{QString()};
  TavriLabTestDialogCloser closer;
  TavriLabTestStartChoice choice([&](StartDialog& dialog) { c.choose(dialog, path); });
  // Returns only after the start dialog has ended, so the helpers that act on it and on the
  // dialogs it leads to have to be in place already.
  window_->showStartDialog();
  ASSERT_TRUE(choice.chosen);
  EXPECT_FALSE(choice.hadParent);
  EXPECT_EQ(choice.feedUrl, feedUrl());
  EXPECT_EQ(closer.classes, c.dialogs);
  EXPECT_EQ(model_.getStorage() != nullptr, c.opened);
  // Shown only now, as at a program start, where the start dialog comes before the window. The
  // first show decides about the update check and must take the choice into account.
  window_->show();
  EXPECT_EQ(timer_.delays(), c.delaysAfterShow);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, TavriLabStart,
    testing::Values(
        TavriLabStartCase{"OpenTavriLab", [](StartDialog&, const QString&) {}, {}, false, {2500}},
        TavriLabStartCase{"Open", [](StartDialog& d, const QString&) { Q_EMIT d.openChosen(); }, {}, false, {2500}},
        TavriLabStartCase{"Import", [](StartDialog& d, const QString&) { Q_EMIT d.importChosen(); },
                          {"ImporterWizard"}, false, {2500}},
        TavriLabStartCase{"Recent", [](StartDialog& d, const QString& p) { Q_EMIT d.openRecentChosen(p); }, {},
                          true, {2500}},
        TavriLabStartCase{"BatchImport", [](StartDialog& d, const QString&) { Q_EMIT d.batchImportChosen(); }, {},
                          false, {}},
        TavriLabStartCase{"Help", [](StartDialog& d, const QString&) { Q_EMIT d.helpChosen(); }, {}, false, {}},
        // The update framework's check is due a quarter second later; none follows the show.
        TavriLabStartCase{"Update", [](StartDialog& d, const QString&) { Q_EMIT d.updateChosen(); }, {}, false,
                          {250}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TavriLabUpdateTest, HelpOpensTheManualBesideTheProgram) {
  tavri::test::DesktopUrlRecorder manual("file");
  action("actionHelp")->trigger();
  EXPECT_THAT(manual.urls, ElementsAre(QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/help.pdf").toString()));
  window_->show();
  // Opening the manual from the menu suppresses the check at the first show, just as the choice
  // "Help" in the start dialog does.
  EXPECT_TRUE(timer_.delays().empty());
}

TEST_F(TavriLabTest, TheResourceCenterOpensInTheBrowser) {
  tavri::test::DesktopUrlRecorder browser("https");
  tavri::test::ScriptedPrompts prompts;
  action("actionTavri_Resource_Center")->trigger();
  EXPECT_THAT(browser.urls, ElementsAre("https://www.tavri.org/mediacenter/"));
  EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(TavriLabTest, AResourceCenterTheDesktopCannotOpenNamesTheWebSite) {
  // Nothing on this platform opens web addresses.
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  action("actionTavri_Resource_Center")->trigger();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Information");
  EXPECT_EQ(prompts.boxes()[0].text, "Unable to open the Tavri Resource Center website. Please visit https://www.tavri.org");
}

TEST_F(TavriLabTest, TheModelBehavioursAreTheWindowsChildrenInTheirOrder) {
  std::vector<std::string> behaviours;
  // QObject keeps its children in the order in which they were added, so the filtered names show
  // the order in which the window made these objects. Slots connected to one signal run in the
  // order of connection, which is why such an order can matter.
  for (const QObject* child : window_->children()) {
    const std::string name = child->metaObject()->className();
    if (name == "AutoTransparencyReset" || name == "ShiftSync" || name == "SpotColorInitialization" ||
        name == "BookmarkRestoreProgress" || name == "RegionModelCleanup") {
      behaviours.push_back(name);
    }
  }
  EXPECT_THAT(behaviours, ElementsAre("AutoTransparencyReset", "ShiftSync", "SpotColorInitialization",
                                      "BookmarkRestoreProgress", "RegionModelCleanup"));
}

TEST_F(TavriLabTest, HelpAndDeveloperEntriesRunTheirDialogs) {
  const std::vector<std::pair<const char*, const char*>> entries = {
      {"actionAbout", "AboutDialog"}, {"actionShow_Log", "ShowLogfileDialog"}, {"Show Test Dialog", "DeveloperDialog"}};
  for (const auto& [entry, dialog] : entries) {
    SCOPED_TRACE(entry);
    tavri::test::ScriptedPrompts prompts;
    prompts.answerDialog([](QDialog& shown) { shown.reject(); });
    // "Show Test Dialog" has no object name, so it is found by its text after the first lookup has
    // yielded null.
    QAction* found = action(entry) ? action(entry) : actionWithText(entry);
    ASSERT_NE(found, nullptr);
    found->trigger();
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].dialogClass, dialog);
  }
}

TEST_F(TavriLabTest, AnUncaughtExceptionEndsInTheEventHooksBox) {
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  tavri::test::LogCapture log;
  // Triggered from within the loop, so the exception rises out of an event handler, where the
  // application can catch it. Called straight from the test body it would end up in the test
  // framework.
  QTimer::singleShot(0, window_.get(), [&] { actionWithText("Uncaught Exception")->trigger(); });
  EXPECT_EQ(QApplication::exec(), 0);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_THAT(log.messages("TavriApplication"), ElementsAre("Exception occured: test"));
}

TEST_F(TavriLabTest, SegmentationFaultEndsTheProcessWithThatSignal) {
  // In this style the test program is started again for the child and runs this test from its
  // beginning. A plain fork would copy a process whose worker thread does not exist in the copy,
  // with locks possibly left taken.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in the child process only, so the window of this process is unharmed and
  // TearDown works as usual.
  EXPECT_EXIT(actionWithText("Segmentation Fault")->trigger(), testing::KilledBySignal(SIGSEGV), "");
}

// Writes the arguments it gets into the file named by TAVRI_TAILVIEW_OUTPUT.
class TavriLabTestTailview {
public:
  // Puts a shell script in the place and under the name at which the window looks for its log
  // console, next to the test program. The environment variable tells the script where to write,
  // as it is inherited by the started process.
  explicit TavriLabTestTailview(const std::string& output)
      : program_(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("Tailview.exe")) {
    {
      std::ofstream script(program_.toStdString());
      // The arguments go into a ".part" file, one per line, which is then renamed. The test waits
      // for the final name, so it cannot read a file that is only half written.
      script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$TAVRI_TAILVIEW_OUTPUT.part\"\n"
                "mv \"$TAVRI_TAILVIEW_OUTPUT.part\" \"$TAVRI_TAILVIEW_OUTPUT\"\n";
    }
    // Done after the inner scope has closed the stream: without the execute bit the script cannot
    // be started, and a file still open for writing cannot be executed on Linux.
    QFile::setPermissions(program_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("TAVRI_TAILVIEW_OUTPUT", output.c_str(), 1);
  }
  ~TavriLabTestTailview() {
    // Removed with the helper, so that later tests do not find a console beside the program.
    QFile::remove(program_);
    ::unsetenv("TAVRI_TAILVIEW_OUTPUT");
  }

private:
  QString program_;
};

TEST_F(TavriLabTest, TheLogConsoleGetsTheNewestLogFileOfThisProcessOnly) {
  const QDir logs(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
  ASSERT_TRUE(logs.mkpath("."));
  // Log names contain the process id. With the id 42, "TAVRI_Lab_42_00002.log" is the newest of
  // this process, while "TAVRI_Lab_421_00000.log" and "TAVRI_Lab_142_00000.log" are newer but
  // belong to others; a match on a mere part of the name would pick one of them.
  const QString pid = QString::number(QCoreApplication::applicationPid());
  // Modification times fixed by hand, after any real log; other processes' files are newer still.
  const std::vector<std::pair<QString, int>> files = {{"TAVRI_Lab_" + pid + "_00000.log", 1},
                                                      {"TAVRI_Lab_" + pid + "_00002.log", 3},
                                                      {"TAVRI_Lab_" + pid + "_00001.log", 2},
                                                      {"TAVRI_Lab_" + pid + "1_00000.log", 4},
                                                      {"TAVRI_Lab_1" + pid + "_00000.log", 5},
                                                      {"notes_" + pid + ".txt", 6}};
  for (const auto& [name, day] : files) {
    QFile file(logs.absoluteFilePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    // Written out first: the write would otherwise set the time again when the file closes.
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2100, 1, day), QTime(12, 0), Qt::UTC), QFileDevice::FileModificationTime));
  }
  const std::string output = folder_.file("tailview.txt");
  TavriLabTestTailview tailview(output);
  actionWithText("Open Log Console")->trigger();
  // The console runs on its own; the bound only turns a hang into a failure.
  tavriLabTestWaitUntil([&] { return std::ifstream(output).good(); });
  std::ifstream in(output);
  std::vector<std::string> arguments;
  // One line stands for one argument, so the comparison below also shows that the console gets a
  // single argument and that a path with spaces is not split.
  for (std::string line; std::getline(in, line);) arguments.push_back(line);
  EXPECT_THAT(arguments, ElementsAre(logs.absoluteFilePath("TAVRI_Lab_" + pid + "_00002.log").toStdString()));
}

// Recent files, profiles, window state, the settings dump and the settings dialogs.

// Runs the answer on the next dialog of the class that comes up modally, inside its own loop.
class TavriLabTestDialogAnswer : public QObject {
public:
  TavriLabTestDialogAnswer(const char* className, std::function<void(QDialog&)> answer)
      : className_(className), answer_(std::move(answer)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // Compares the exact runtime class, so a dialog of a derived class with its own meta object
      // is passed over. Modal widgets that are no dialogs give null and are skipped too.
      if (!dialog || !dialog->isVisible() || className_ != dialog->metaObject()->className()) return;
      // The answer has to end the dialog. If it does not, the next pass finds the dialog still
      // visible, runs the answer again and raises the count.
      ++count;
      answer_(*dialog);
    });
    timer_.start(0);
  }
  int count = 0;

private:
  std::string className_;
  std::function<void(QDialog&)> answer_;
  QTimer timer_;
};

class TavriLabSettingsTest : public TavriLabTest {
protected:
  // A new window over the same model, as the next start of the program.
  void restart() {
    // The old window has to end first: that is when it stores its state, which the new one reads
    // while it is constructed.
    window_.reset();
    // Drops calls the old window left waiting, so they are neither run later nor counted for the
    // new window.
    timer_.clear();
    TaskProcessor::instance().startThread();
    window_ = std::make_unique<TavriLab>(&model_, true);
    window_->setSingleShotTimer(timer_.timer());
  }

  QMenu* menu(const char* objectName) const { return window_->findChild<QMenu*>(objectName); }

  // Recent files that cannot be offered stay in the menu as hidden actions, so texts() would list
  // them as well. What the user sees are the visible ones.
  static std::vector<QString> shownTexts(const QMenu* menu) {
    std::vector<QString> result;
    for (const auto* entry : menu->actions()) {
      if (entry->isVisible()) result.push_back(entry->text());
    }
    return result;
  }

  static QStringList storedRecentFiles() { return QSettings().value("recentFileList").toStringList(); }

  std::size_t imageCount() { return model_.getSpectraGroupModel().getMzImageModels().size(); }

  // Must name the same file as the dump entry does: the application data folder plus the
  // application name set in SetUp. The tests remove or block this path, so a change of the name in
  // one place has to be made in the other.
  static QString dumpFile() {
    return QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).first() + "/Tavri Lab 2017r.ini";
  }
};

TEST_F(TavriLabSettingsTest, RecentFilesKeepTheLatestFirstWithinTheLimit) {
  const QString one = project("one.tvl");
  const QString two = project("two.tvl");
  const QString three = project("three.tvl");
  EXPECT_FALSE(action("menuRecent_Files")->isEnabled());
  open(one);
  open(two);
  open(one);
  // Opening "one" again moves it to the front without a second entry: after one, two, one the list
  // is {one, two}.
  EXPECT_EQ(storedRecentFiles(), QStringList({one, two}));
  EXPECT_THAT(shownTexts(menu("menuRecent_Files")), ElementsAre("1 " + one, "2 " + two));
  EXPECT_TRUE(action("menuRecent_Files")->isEnabled());

  // Takes effect at the next open without a restart. "three" comes first, "one" keeps its place
  // behind it, and "two" is the third and is dropped.
  QSettings().setValue("Settings/#RecentFiles", 2);
  open(three);
  EXPECT_EQ(storedRecentFiles(), QStringList({three, one}));
  EXPECT_THAT(shownTexts(menu("menuRecent_Files")), ElementsAre("1 " + three, "2 " + one));
}

TEST_F(TavriLabSettingsTest, MissingRecentFilesAreHiddenButKeptAndAnEntryOpensItsFile) {
  const QString missing = QString::fromStdString(folder_.file("missing.tvl"));
  const QString two = project("two.tvl");
  const QString three = project("three.tvl");
  // Stored relative: the entry shows the absolute path.
  const QString twoAsStored = QDir::current().relativeFilePath(two);
  ASSERT_NE(twoAsStored, two);
  QSettings().setValue("recentFileList", QStringList({missing, twoAsStored, three}));
  QSettings().setValue("Settings/#RecentFiles", 2);
  restart();
  // Only the first two count, and the missing one is not replaced by three.
  EXPECT_THAT(shownTexts(menu("menuRecent_Files")), ElementsAre("1 " + two));
  EXPECT_TRUE(action("menuRecent_Files")->isEnabled());
  // Building the menu must not shorten the stored list, even though the limit is 2 and one file
  // does not exist: the file may be back at the next start.
  EXPECT_EQ(storedRecentFiles(), QStringList({missing, twoAsStored, three}));

  actionWithText("1 " + two)->trigger();
  settle();
  ASSERT_NE(model_.getStorage(), nullptr);
  EXPECT_EQ(model_.getStorage()->getFileName(), twoAsStored.toStdString());
  // The opened entry moves to the front and the list is now cut to 2, so "three" falls out. The
  // file that does not exist keeps its place, as existence is not checked when the list is stored.
  EXPECT_EQ(storedRecentFiles(), QStringList({twoAsStored, missing}));
}

TEST_F(TavriLabSettingsTest, WithNoExistingRecentFileTheMenuIsOff) {
  QSettings().setValue("recentFileList", QStringList({QString::fromStdString(folder_.file("missing.tvl"))}));
  // The menu is filled while a window is constructed, so the stored list needs a new window to
  // show.
  restart();
  EXPECT_FALSE(action("menuRecent_Files")->isEnabled());
  EXPECT_THAT(shownTexts(menu("menuRecent_Files")), IsEmpty());
}

TEST_F(TavriLabSettingsTest, TheWindowAndSplitterStateComeBackAtTheNextStart) {
  window_->show();
  window_->resize(1300, 900);
  // Lets the resize and its layout take effect before the splitters are set; otherwise the sizes
  // would be spread over the old area.
  QCoreApplication::processEvents();
  auto* splitter = window_->findChild<QSplitter*>("splitter");
  auto* outer = window_->findChild<QSplitter*>("splitter_2");
  splitter->setSizes({400, 300});
  outer->setSizes({800, 480});
  // Read back and not taken from the request, because a splitter fits the requested sizes to its
  // room and to the minimum sizes of its widgets.
  const auto sizes = splitter->sizes();
  const auto outerSizes = outer->sizes();
  restart();
  const QSettings settings;
  for (const char* key : {"MainWindow/geometry", "MainWindow/windowState", "MainWindow/splittergeometry",
                          "MainWindow/splitterstate", "MainWindow/splitter2geometry", "MainWindow/splitter2state"}) {
    EXPECT_FALSE(settings.value(key).toByteArray().isEmpty()) << key;
  }
  window_->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->size(), QSize(1300, 900));
  EXPECT_EQ(window_->findChild<QSplitter*>("splitter")->sizes(), sizes);
  EXPECT_EQ(window_->findChild<QSplitter*>("splitter_2")->sizes(), outerSizes);
}

TEST_F(TavriLabSettingsTest, SavedProfilesAreListedCaseSensitivelyAndLoadedFromTheMenu) {
  {
    QSettings settings;
    settings.setValue("Profiles/a/NumberOfMzImageModels", 2);
    settings.setValue("Profiles/B/NumberOfMzImageModels", 3);
  }
  restart();
  EXPECT_THAT(texts(menu("menuProfiles")),
              ElementsAre("Save As Default Profile", "Save Profile", "Delete Current Profile", "", "B", "a"));
  // Capital letters come before small ones when case counts, hence "B" before "a" in the list. The
  // two different image counts show which profile was loaded.
  actionWithText("B")->trigger();
  EXPECT_EQ(imageCount(), 3u);
  actionWithText("a")->trigger();
  EXPECT_EQ(imageCount(), 2u);
}

TEST_F(TavriLabSettingsTest, TheDefaultProfileIsLoadedAtStartAndABrokenRangeDoesNotStopIt) {
  {
    QSettings settings;
    settings.beginGroup("Profiles/Default Profile");
    settings.setValue("NumberOfMzImageModels", 2);
    // QSettings numbers array entries from 1 in the stored keys, so index 0 here becomes
    // "MzImageModels/1/Range". The same numbering appears in the keys checked by the test of saved
    // profiles.
    settings.beginWriteArray("MzImageModels", 2);
    settings.setArrayIndex(0);
    settings.setValue("Range", "200,100");  // upper below lower
    settings.setArrayIndex(1);
    settings.setValue("Range", "300,301");
    settings.endArray();
  }
  tavri::test::LogCapture log;
  restart();
  ASSERT_EQ(imageCount(), 2u);
  auto& images = model_.getSpectraGroupModel().getMzImageModels();
  // The reversed range is dropped and its image stays empty, while loading goes on with the next
  // one. Stopping at the first bad range would leave the second image without its 300 to 301.
  EXPECT_TRUE(images.at(0)->getMzRange().empty());
  ASSERT_EQ(images.at(1)->getMzRange().size(), 1u);
  EXPECT_DOUBLE_EQ(images.at(1)->getMzRange()[0].lower(), 300);
  EXPECT_THAT(log.messages("ProfileSettings"), ElementsAre(testing::HasSubstr("(200,100) cannot be used")));
}

TEST_F(TavriLabSettingsTest, SavingAndDeletingProfilesKeepsOneEntryPerProfile) {
  // The model has one image from the start, so two are saved; the stored count of 2 and the key
  // "MzImageModels/1" below refer to them.
  model_.getSpectraGroupModel().getMzImageModels().add();
  const auto saveAs = [&](const QString& name) {
    tavri::test::ScriptedPrompts prompts;
    prompts.answerDialog<SaveProfileDialog>([&](SaveProfileDialog& dialog) {
      QTest::keyClicks(dialog.findChild<QLineEdit*>("profileNameLineEdit"), name);
      // The ranges are saved only when this box is ticked, which explains why "Mine" has a Range
      // key.
      tavri::test::clickButton(dialog.findChild<QCheckBox*>("saveMzRangeCheckBox"));
      tavri::test::clickButton(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok));
    });
    action("actionSave_Profile")->trigger();
    EXPECT_EQ(prompts.asked().size(), 1u);
  };
  // Reads the profile names from the store itself, so the menu and the store can be checked
  // independently of each other.
  const auto stored = [] {
    QSettings settings;
    settings.beginGroup("Profiles");
    return settings.childGroups();
  };
  saveAs("Mine");
  saveAs("Mine");
  EXPECT_THAT(texts(menu("menuProfiles")),
              ElementsAre("Save As Default Profile", "Save Profile", "Delete Current Profile", "", "Mine"));
  EXPECT_EQ(QSettings().value("Profiles/Mine/NumberOfMzImageModels").toInt(), 2);
  EXPECT_TRUE(QSettings().contains("Profiles/Mine/MzImageModels/1/Range"));
  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answerDialog<SaveProfileDialog>([](SaveProfileDialog& dialog) {
      // A cancelled dialog must leave store and menu as they were; the list of stored profiles
      // below would show an extra name.
      tavri::test::clickButton(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel));
    });
    action("actionSave_Profile")->trigger();
  }
  // A profile named like a fixed entry is a profile of its own.
  saveAs("Save Profile");
  EXPECT_EQ(stored(), QStringList({"Mine", "Save Profile"}));
  action("actionDelete_Current_Profile")->trigger();
  // Saving made "Save Profile" the current profile, and the first deletion removed it. No profile
  // is current now, so the second one does nothing and "Mine" stays.
  action("actionDelete_Current_Profile")->trigger();
  EXPECT_EQ(stored(), QStringList({"Mine"}));
  EXPECT_THAT(texts(menu("menuProfiles")),
              ElementsAre("Save As Default Profile", "Save Profile", "Delete Current Profile", "", "Mine"));

  action("actionSave_As_Default_Profile")->trigger();
  EXPECT_EQ(texts(menu("menuProfiles")).back(), "Default Profile");
  EXPECT_TRUE(QSettings().contains("Profiles/Default Profile/MzImageModels/1/ColorMap"));
  EXPECT_TRUE(QSettings().contains("Profiles/Default Profile/LabelsColorMap"));
  // The default profile is saved without asking, with colours but without m/z ranges.
  EXPECT_FALSE(QSettings().contains("Profiles/Default Profile/MzImageModels/1/Range"));
  action("actionDelete_Current_Profile")->trigger();
  EXPECT_EQ(stored(), QStringList({"Mine"}));
  // Loading a profile makes it the current one, and that is what the deletion in the next line
  // acts on.
  actionWithText("Mine")->trigger();
  action("actionDelete_Current_Profile")->trigger();
  EXPECT_THAT(stored(), IsEmpty());
  // Left are the three fixed entries and the separator, which texts() counts as an entry.
  EXPECT_EQ(texts(menu("menuProfiles")).size(), 4u);
}

TEST_F(TavriLabSettingsTest, TheGeneralSettingsReachTheModelAtStartAndAfterTheDialogEvenWhenCancelled) {
  EXPECT_EQ(model_.getQuantiles(), std::make_pair(0.0, 0.99));
  {
    QSettings settings;
    // Stored in percent, while the model works with fractions: 5 and 95 become 0.05 and 0.95.
    settings.setValue("Settings/SpatialView:LowQuantile", 5);
    settings.setValue("Settings/SpatialView:TopQuantile", 95);
    settings.setValue("Settings/Plotter:FontSize", 14);
  }
  {
    // The settings were changed behind the window's back, so the model knows them only once the
    // dialog has ended. Rejecting it shows that the window reads them again whatever the result
    // was.
    TavriLabTestDialogAnswer cancel("GeneralSettingsDialog", [](QDialog& dialog) { dialog.reject(); });
    action("actionSettings")->trigger();
    EXPECT_EQ(cancel.count, 1);
  }
  EXPECT_DOUBLE_EQ(model_.getQuantiles().first, 0.05);
  EXPECT_DOUBLE_EQ(model_.getQuantiles().second, 0.95);
  EXPECT_EQ(model_.getPlotterFontSize(), 14);
  EXPECT_FALSE(model_.getInterpolation());
  {
    TavriLabTestDialogAnswer save("GeneralSettingsDialog", [](QDialog& dialog) {
      tavri::test::clickButton(dialog.findChild<QCheckBox*>("svLinearInterpolationCheckBox"));
      tavri::test::clickButton(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save));
    });
    action("actionSettings")->trigger();
  }
  EXPECT_TRUE(model_.getInterpolation());
  EXPECT_TRUE(QSettings().value("Settings/SpatialView:LinearInterpolation").toBool());

  QSettings().setValue("Settings/SpatialView:TopQuantile", 90);
  restart();
  // Read by the new window during its start, without a dialog: 90 percent becomes 0.9.
  EXPECT_DOUBLE_EQ(model_.getQuantiles().second, 0.9);
}

TEST_F(TavriLabSettingsTest, ADumpIsRestoredOverLaterChangesAndKeepsKeysItLacks) {
  QFile::remove(dumpFile());
  // Left by an earlier dump: a new dump holds only what the store holds.
  QSettings(dumpFile(), QSettings::IniFormat).setValue("Stale", 1);
  {
    QSettings settings;
    settings.setValue("Settings/SpatialView:TurnRate", 30);
    settings.setValue("recentFileList", QStringList({"a.tvl", "b.tvl"}));
  }
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  prompts.answer(QMessageBox::Ok);
  actionWithText("Dump registry")->trigger();
  {
    QSettings settings;
    // Three kinds of later change: a value altered from 30 to 45, a key removed, and a key added.
    // The restore must bring back 30 and the list but leave "Local" at 7, as it writes the dumped
    // keys without clearing the store.
    settings.setValue("Settings/SpatialView:TurnRate", 45);
    settings.remove("recentFileList");
    settings.setValue("Local", 7);
  }
  actionWithText("Restore registry")->trigger();
  ASSERT_EQ(prompts.boxes().size(), 2u);
  EXPECT_EQ(prompts.boxes()[0].title, "Dumped");
  EXPECT_EQ(prompts.boxes()[0].text, "Registry was dumped to: " + dumpFile());
  EXPECT_EQ(prompts.boxes()[1].title, "Restored");
  EXPECT_EQ(prompts.boxes()[1].text, "Registry was restored from: " + dumpFile());
  const QSettings settings;
  EXPECT_EQ(settings.value("Settings/SpatialView:TurnRate").toInt(), 30);
  EXPECT_EQ(settings.value("recentFileList").toStringList(), QStringList({"a.tvl", "b.tvl"}));
  EXPECT_EQ(settings.value("Local").toInt(), 7);
  EXPECT_FALSE(settings.contains("Stale"));
}

TEST_F(TavriLabSettingsTest, AFailedDumpOrRestoreIsReportedAsSuch) {
  QFile::remove(dumpFile());
  QSettings().setValue("Settings/SpatialView:TurnRate", 30);
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  prompts.answer(QMessageBox::Ok);
  // The file was removed above, so there is nothing to restore from, and that must be reported as
  // a failure and not pass as an empty dump.
  actionWithText("Restore registry")->trigger();
  // A folder where the file should be cannot be written.
  ASSERT_TRUE(QDir().mkpath(dumpFile()));
  actionWithText("Dump registry")->trigger();
  // Cleared away before the checks, so the folder does not block the path for other tests even if
  // one of them fails.
  QDir(dumpFile()).removeRecursively();
  ASSERT_EQ(prompts.boxes().size(), 2u);
  EXPECT_EQ(prompts.boxes()[0].title, "Restore failed");
  EXPECT_EQ(prompts.boxes()[0].text, "Registry could not be restored from: " + dumpFile());
  EXPECT_EQ(prompts.boxes()[1].title, "Dump failed");
  EXPECT_EQ(prompts.boxes()[1].text, "Registry could not be dumped to: " + dumpFile());
  // A restore that failed must not have emptied or altered the store on its way.
  EXPECT_EQ(QSettings().value("Settings/SpatialView:TurnRate").toInt(), 30);
}

}  // namespace

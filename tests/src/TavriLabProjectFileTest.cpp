// The project's file taken away while the project is open in the main window: the window tells
// the user after the next edit and at the exit, and saves the project to a new file on request.
#include "tests/src/TavriLabTesting.h"

#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

#include <filesystem>

#include "src/Model/MeanSpectrumTask.h"
#include "src/ModelControl/ModelControl.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"
#include "tavri/ms/storage/migration/StorageMigration.h"

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;
using tavri::test::ScriptedPrompts;

// The main window shown at its size, its File menu clicked as a user clicks it.
class TavriLabFileClicks : public TavriLabTest {
protected:
  void SetUp() override {
    TavriLabTest::SetUp();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  // File > Open, the file chosen in its dialog.
  void openThroughTheMenu(ScriptedPrompts& prompts, const QString& path) {
    prompts.answerFile(path);
    clickFileMenu("actionOpen");
    settle();
  }
};

// What the window shows first, and what it does before the user's first input: the opening's
// flush and the root region's mean-spectrum task (whose snapshot copies every region) follow the
// first paint of the opened project, and an input that comes before them finds them done.
class TavriLabOpeningOrder : public TavriLabFileClicks {
protected:
  void SetUp() override {
    TavriLabFileClicks::SetUp();
    path_ = project("p.tvl");
    QObject::connect(&TaskProcessor::instance(), &TaskProcessor::scheduledTask, window_.get(),
            [this] { order_.push_back("task"); });
  }
  void TearDown() override {
    if (window_) window_->removeEventFilter(&paints_);
    TavriLabFileClicks::TearDown();
  }

  // Records the window's paints once the opening's click is done.
  struct Paints : QObject {
    std::vector<std::string>* order = nullptr;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint && order && (order->empty() || order->back() != "paint")) {
        order->push_back("paint");
      }
      return false;
    }
  };

  // File > Open and the file chosen; nothing of the event loop runs after the click.
  void clickOpen() {
    ScriptedPrompts prompts;
    prompts.answerFile(path_);
    clickFileMenu("actionOpen");
    ASSERT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + path_);
    paints_.order = &order_;
    window_->installEventFilter(&paints_);
  }

  QString path_;
  std::vector<std::string> order_;
  Paints paints_;
};

TEST_F(TavriLabOpeningOrder, TheOpenedProjectIsPaintedBeforeTheRootRegionsMeanSpectrumIsScheduled) {
  clickOpen();
  EXPECT_THAT(order_, IsEmpty());
  tavriLabTestWaitUntil([&] {
    QCoreApplication::processEvents();
    return !order_.empty() && order_.back() == "task";
  });
  ASSERT_GE(order_.size(), 2u);
  EXPECT_EQ(order_.front(), "paint");
  EXPECT_EQ(std::count(order_.begin(), order_.end(), "task"), 1);
  settle();
}

struct TavriLabFirstInputCase {
  const char* name;
  std::function<void(QWidget&)> input;
};

class TavriLabFirstInput : public TavriLabOpeningOrder, public testing::WithParamInterface<TavriLabFirstInputCase> {};

TEST_P(TavriLabFirstInput, FindsTheOpeningsTaskScheduledAndTheProjectUpdated) {
  clickOpen();
  ASSERT_THAT(order_, IsEmpty());
  auto* tree = window_->centralWidget();
  ASSERT_TRUE(tree && tree->isVisible() && tree->height() > 0);
  GetParam().input(*tree);
  // Before the input was handled, with no turn of the event loop between.
  EXPECT_THAT(order_, ElementsAre("task"));
  settle();
  window_.reset();
  model_.clear();
  tavri::ms::storage::migration::StorageMigration update(reopen(path_));
  EXPECT_FALSE(update.isNeeded());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, TavriLabFirstInput,
    testing::Values(TavriLabFirstInputCase{"Key", [](QWidget& widget) { QTest::keyClick(&widget, Qt::Key_A); }},
                    TavriLabFirstInputCase{"Click",
                                           [](QWidget& widget) {
                                             QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
                                           }},
                    TavriLabFirstInputCase{"Wheel",
                                           [](QWidget& widget) {
                                             QWheelEvent wheel(QPointF(widget.rect().center()),
                                                               QPointF(widget.mapToGlobal(widget.rect().center())),
                                                               QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                                               Qt::NoScrollPhase, false);
                                             QApplication::sendEvent(&widget, &wheel);
                                           }}),
    [](const auto& info) { return std::string(info.param.name); });

// Leaving the project right after the window shows it, before anything ran what the opening
// held back: the leaving is not refused for the root region's mean-spectrum task it would have
// made; the opening's flush still keeps the update, and the next opening makes the task.
struct TavriLabLeaveCase {
  const char* name;
  std::function<void(TavriLab&, ScriptedPrompts&, const QString& other)> leave;
  bool closes;
};

class TavriLabLeaveAfterOpening : public TavriLabOpeningOrder, public testing::WithParamInterface<TavriLabLeaveCase> {
protected:
  static bool updateNeeded(const QString& path) {
    return tavri::ms::storage::migration::StorageMigration(reopen(path)).isNeeded();
  }
};

TEST_P(TavriLabLeaveAfterOpening, IsNotRefusedAndKeepsTheUpdate) {
  const auto& c = GetParam();
  const QString other = project("other.tvl");
  ASSERT_TRUE(updateNeeded(path_));
  clickOpen();
  // The keyboard back on the window once the file dialog has gone, as the window system gives
  // it (the offscreen platform gives it back only at a turn of the event loop).
  QApplication::setActiveWindow(window_.get());
  ASSERT_EQ(QApplication::activeWindow(), window_.get());
  ASSERT_TRUE(model_.getOpeningFollowUp().isPending());
  {
    // A refusal would be a box the test does not answer.
    ScriptedPrompts prompts;
    c.leave(*window_, prompts, other);
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_EQ(window_->isVisible(), !c.closes);
    if (!c.closes) EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + other);
    EXPECT_THAT(notifications(), IsEmpty());
  }
  // Nor after the leaving's own event: the left project's task is not made (another project
  // opened makes its own).
  settle();
  EXPECT_EQ(std::count(order_.begin(), order_.end(), "task"), c.closes ? 0 : 1);
  window_.reset();
  model_.clear();
  EXPECT_FALSE(updateNeeded(path_));

  // The next opening makes the task.
  TaskProcessor::instance().startThread();
  window_ = std::make_unique<TavriLab>(&model_, true);
  window_->setSingleShotTimer(timer_.timer());
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  std::size_t tasks = 0;
  QObject::connect(&TaskProcessor::instance(), &TaskProcessor::scheduledTask, window_.get(),
                   [&tasks](const std::shared_ptr<Task>& task) {
                     if (std::dynamic_pointer_cast<MeanSpectrumTask>(task)) ++tasks;
                   });
  ScriptedPrompts prompts;
  openThroughTheMenu(prompts, path_);
  EXPECT_EQ(tasks, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TavriLabLeaveAfterOpening,
    testing::Values(
        // As the keys of a keyboard arrive, Ctrl, then Q, with no turn of the event loop
        // between them: the shortcut map sees them.
        TavriLabLeaveCase{"Exit",
                          [](TavriLab& window, ScriptedPrompts&, const QString&) {
                            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
                          },
                          true},
        // The title bar's close: the window system asks the window to close.
        TavriLabLeaveCase{"TitleBar", [](TavriLab& window, ScriptedPrompts&,
                                         const QString&) { window.windowHandle()->close(); },
                          true},
        TavriLabLeaveCase{"OpenAnother",
                          [](TavriLab& window, ScriptedPrompts& prompts, const QString& other) {
                            prompts.answerFile(other);
                            QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
                          },
                          false}),
    [](const auto& info) { return std::string(info.param.name); });

// An exit refused for another task right after the opening: the project stays, and the
// opening's task, set aside by the exit, is made after all.
TEST_F(TavriLabOpeningOrder, AnExitRefusedForAnotherTaskStillMakesTheOpeningsTask) {
  clickOpen();
  QApplication::setActiveWindow(window_.get());
  auto gate = std::make_shared<TavriLabTestGateTask>();
  TaskProcessor::instance().schedule(gate);
  order_.clear();
  {
    ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Ok);
    QTest::keyClick(window_.get(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text, "Cancel all scheduled or working tasks before exit");
  }
  EXPECT_TRUE(window_->isVisible());
  gate->open();
  settle();
  EXPECT_EQ(std::count(order_.begin(), order_.end(), "task"), 1);
}

class TavriLabProjectFile : public TavriLabFileClicks {
protected:
  void SetUp() override {
    TavriLabFileClicks::SetUp();
    path_ = project("p.tvl");
    copy_ = QString::fromStdString(folder_.file("rescued.tvl"));
    ScriptedPrompts prompts;
    openThroughTheMenu(prompts, path_);
    ASSERT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + path_);
  }

  // Until the prompts have asked that many times; the bound only turns a hang into a failure.
  static void waitUntilAsked(const ScriptedPrompts& prompts, std::size_t count) {
    tavriLabTestWaitUntil([&] {
      QCoreApplication::processEvents();
      return prompts.asked().size() >= count;
    });
  }

  // The file removed, a bookmark "Before lunch" saved, its question answered with Save and the
  // copy's name.
  void removeEditAndSaveTheCopy(ScriptedPrompts& prompts) {
    fs::remove(path_.toStdString());
    saveBookmark(prompts, "Before lunch");
    // Asked once the edit is done, in a box the user sees over the window.
    prompts.answerShown(QMessageBox::Save, [this](QMessageBox& box) {
      EXPECT_TRUE(box.isVisible() && box.isModal() && box.width() > 0 && box.height() > 0);
      EXPECT_EQ(box.parentWidget() ? box.parentWidget()->window() : nullptr, window_.get());
      const auto* save = box.button(QMessageBox::Save);
      EXPECT_TRUE(save && save->isVisible() && save->width() > 0);
    });
    prompts.answerFile(copy_);
    waitUntilAsked(prompts, 3);
  }

  QString path_;
  QString copy_;
};

TEST_F(TavriLabProjectFile, AnEditAfterTheFileWasRemovedAsksAndTheSavedCopyOpensInItsPlace) {
  ScriptedPrompts prompts;
  removeEditAndSaveTheCopy(prompts);
  settle();

  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Project File Missing");
  EXPECT_EQ(prompts.boxes()[0].text,
            "The project file " + path_ +
                " no longer exists: it was deleted or moved while the project was open. Tavri Lab still holds the "
                "whole project with every change made to it, but no longer saves it under this name.\n\nSave the "
                "project to a new file now?");
  // The copy is the open project now; leaving it asks nothing.
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + copy_);
  saveBookmark(prompts, "After lunch");
  settle();
  clickFileMenu("actionExit");
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(prompts.boxes().size(), 1u);
  model_.clear();
  EXPECT_THAT(bookmarkNames(copy_), testing::UnorderedElementsAre("Before lunch", "After lunch"));
  EXPECT_FALSE(fs::exists(path_.toStdString())) << "the removed file is not made again";
  EXPECT_FALSE(fs::exists(path_.toStdString() + ".journal"));
}

// An analysis that writes its result into the project once the test lets it.
class TavriLabProjectFileResultTask : public TavriLabTestGateTask {
public:
  explicit TavriLabProjectFileResultTask(std::shared_ptr<tavri::ms::IStorage> storage) : storage_(std::move(storage)) {}
  void run() override {
    TavriLabTestGateTask::run();
    storage_->addBookmark(tavri::ms::ObjectName("Result"), {}, {});
  }

private:
  std::shared_ptr<tavri::ms::IStorage> storage_;
};

TEST_F(TavriLabProjectFile, ACopySavedWhileATaskRunsOpensWithTheTasksResult) {
  auto task = std::make_shared<TavriLabProjectFileResultTask>(model_.getStorage());
  TaskProcessor::instance().schedule(task);
  ScriptedPrompts prompts;
  removeEditAndSaveTheCopy(prompts);
  // The copy waits for the task, which still works on the removed file.
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + path_);
  task->open();
  settle();
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + copy_);
  EXPECT_EQ(prompts.boxes().size(), 1u);
  window_.reset();
  model_.clear();
  EXPECT_THAT(bookmarkNames(copy_), testing::UnorderedElementsAre("Before lunch", "Result"));
}

// What the user answers at the exit, after an edit whose question they let pass.
struct TavriLabExitCase {
  const char* name;
  QMessageBox::StandardButton answer;
  QString saveAs;  // the file chosen after Save; empty: the dialog is cancelled
  bool closes;
  bool copySaved;
};

class TavriLabProjectFileExit : public TavriLabProjectFile,
                                public testing::WithParamInterface<TavriLabExitCase> {};

TEST_P(TavriLabProjectFileExit, TheExitAsksAgainAndDoesWhatTheUserChose) {
  const auto& c = GetParam();
  fs::remove(path_.toStdString());
  ScriptedPrompts prompts;
  saveBookmark(prompts, "Kept");
  prompts.answer(QMessageBox::Ignore);
  waitUntilAsked(prompts, 2);
  settle();
  // No second question for the next edit.
  saveBookmark(prompts, "Kept too");
  settle();
  ASSERT_EQ(prompts.boxes().size(), 1u);

  prompts.answer(c.answer);
  if (c.answer == QMessageBox::Save) prompts.answerFile(c.saveAs.isEmpty() ? QString() : copy_);
  clickFileMenu("actionExit");
  ASSERT_EQ(prompts.boxes().size(), 2u);
  EXPECT_EQ(prompts.boxes()[1].title, "Project File Missing");
  EXPECT_TRUE(prompts.boxes()[1].text.endsWith(
      "\n\nUnless the file was moved, closing the project now loses it. Save the project to a new file first?"))
      << prompts.boxes()[1].text.toStdString();
  EXPECT_EQ(window_->isVisible(), !c.closes);
  EXPECT_EQ(model_.getStorage() != nullptr, !c.closes);
  EXPECT_EQ(fs::exists(copy_.toStdString()), c.copySaved);
  if (c.copySaved) {
    model_.clear();
    EXPECT_THAT(bookmarkNames(copy_), testing::UnorderedElementsAre("Kept", "Kept too"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TavriLabProjectFileExit,
    testing::Values(TavriLabExitCase{"Save", QMessageBox::Save, "rescued.tvl", true, true},
                    TavriLabExitCase{"SaveCancelled", QMessageBox::Save, "", false, false},
                    TavriLabExitCase{"Discard", QMessageBox::Discard, "", true, false},
                    TavriLabExitCase{"Cancel", QMessageBox::Cancel, "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TavriLabProjectFile, AMovedFileGoesOnTakingTheEditsWhereItWent) {
  const std::string moved = folder_.file("moved.tvl");
  fs::rename(path_.toStdString(), moved);
  ScriptedPrompts prompts;
  saveBookmark(prompts, "Moved along");
  prompts.answer(QMessageBox::Ignore);
  waitUntilAsked(prompts, 2);
  settle();
  prompts.answer(QMessageBox::Discard);
  clickFileMenu("actionExit");
  ASSERT_EQ(prompts.boxes().size(), 2u);
  EXPECT_FALSE(window_->isVisible());
  model_.clear();
  EXPECT_THAT(bookmarkNames(QString::fromStdString(moved)), testing::ElementsAre("Moved along"));
  EXPECT_FALSE(fs::exists(path_.toStdString() + ".journal"));
}

// Projects File > Open refuses: the box says why.
struct TavriLabRefusedCase {
  const char* name;
  std::function<void(tavri::ms::storage::hdf5::HDF5File& file)> damage;
  const char* title;
  const char* text;
};

class TavriLabRefusedProject : public TavriLabFileClicks, public testing::WithParamInterface<TavriLabRefusedCase> {};

TEST_P(TavriLabRefusedProject, TheBoxSaysWhy) {
  const QString path = project("p.tvl");
  {
    tavri::ms::storage::hdf5::HDF5File file(path.toStdString(), false);
    GetParam().damage(file);
  }
  ScriptedPrompts prompts;
  prompts.answerFile(path);
  prompts.answer(QMessageBox::Ok);
  clickFileMenu("actionOpen");
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, GetParam().title);
  EXPECT_EQ(prompts.boxes()[0].text, GetParam().text);
  EXPECT_EQ(model_.getStorage(), nullptr);
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle);
}

INSTANTIATE_TEST_SUITE_P(
    Projects, TavriLabRefusedProject,
    testing::Values(
        // What an import killed halfway leaves in the project it was writing.
        TavriLabRefusedCase{"LeftByAKilledImport",
                            [](tavri::ms::storage::hdf5::HDF5File& file) {
                              file.setTag(tavri::ms::storage::hdf5::Hdf5Path(), "Import/Finished", "false");
                            },
                            "Warning",
                            "The import that made this project did not finish: the project is incomplete. Import the "
                            "data again."},
        TavriLabRefusedCase{"WithoutItsRegions",
                            [](tavri::ms::storage::hdf5::HDF5File& file) {
                              file.remove(tavri::ms::storage::hdf5::Hdf5Path("Regions"));
                            },
                            "Error",
                            "Unexpected error occurred while accessing the dataset. Please, contact Tavri support to "
                            "solve the problem."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

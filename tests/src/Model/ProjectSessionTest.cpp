// The open project's life without a window: the session over a central model, projects of the
// project builder, the user's answers scripted.
#include "src/Model/ProjectSession.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Common/tasks/TaskProcessor.h"
#include "src/Model/MeanSpectrumTask.h"
#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SpotList.h"
#include "tests/src/Model/RegionTestProject.h"
#include "tests/src/Model/SessionTestProject.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

namespace fs = std::filesystem;
using tavri::test::ScriptedPrompts;
using tavri::test::autosaveIds;
using tavri::test::bookmarkNames;
using tavri::test::reopenSessionProject;
using testing::ElementsAre;
using testing::IsEmpty;

// One offer of the session, as the window would post it.
struct ProjectSessionOffer {
  QString message;
  QString choice;
  // The action behind the offer. Tests call it in place of the user's click.
  std::function<void()> choose;
};

class ProjectSessionTest : public testing::Test {
protected:
  void SetUp() override {
    // An earlier test closed the session, which stops the process's worker.
    TaskProcessor::instance().startThread();
    // The switch is asked through a function, so a test can still change autosave_ after SetUp and
    // before it opens a project.
    session_.setAutosaveBookmarkSwitch([this] { return autosave_; });
    QObject::connect(&session_, &ProjectSession::opening, [this](const QString& path) {
      order_.push_back("opening " + path.toStdString());
      // The state is noted inside the handler: once open() has returned, the storage is bound and
      // the moment can no longer be checked.
      storageAtOpening_ = model_.getStorage() != nullptr;
    });
    QObject::connect(&session_, &ProjectSession::peakListsKnown,
                     [this](bool peaks) { order_.push_back(peaks ? "peak lists" : "spectra"); });
    QObject::connect(&session_, &ProjectSession::opticalImagesKnown,
                     [this](bool any) { order_.push_back(any ? "optical images" : "no optical image"); });
    QObject::connect(&session_, &ProjectSession::shown, [this](const QString& path) {
      order_.push_back("shown " + path.toStdString());
      // Counted when the signal arrives, to show that the root region is in the model before the
      // window is told to show the project.
      regionsWhenShown_ = model_.getRegions().size();
    });
    QObject::connect(&session_, &ProjectSession::opened, [this] { order_.push_back("opened"); });
    QObject::connect(&session_, &ProjectSession::leftForAnother, [this] {
      order_.push_back("left");
      storageWhenLeft_ = model_.getStorage() != nullptr;
    });
    QObject::connect(&session_, &ProjectSession::offered,
                     [this](const QString& message, const QString& choice, const std::function<void()>& choose) {
                       // Keeps a copy of the action, so a test can choose the offer long after the
                       // signal has returned.
                       offers_.push_back({message, choice, choose});
                     });
  }

  void TearDown() override {
    // Work still queued may belong to the model, so it is finished before the model is cleared.
    // The worker is shared by the whole process and a test may have stopped it by closing the
    // session, so it is started again at the end.
    settle();
    model_.clear();
    TaskProcessor::instance().startThread();
  }

  QString project(const std::string& name, const tavri::test::SessionProjectKind& kind = {}) {
    return tavri::test::writeSessionProject(folder_.file(name), kind);
  }

  // Opens the project and lets the work it started run to its end, as a user waits before the
  // next step.
  void open(const QString& path) {
    session_.open(path);
    settle();
  }

  // The opening's held work, the tasks it makes and their ends.
  static void settle() {
    const auto& processor = TaskProcessor::instance();
    // The opening's work is held until events run, so this first turn creates its tasks. Without
    // it the wait below could find an empty queue and return before anything had started.
    QCoreApplication::processEvents();
    // Both conditions are needed: a task the worker has taken is no longer queued but still runs.
    tavri::test::runEventsUntil([&] { return processor.getQueuedTaskCount() == 0 && !processor.hasCurrentTask(); });
    // Two turns, because handling the end of a task may itself post events that only the next turn
    // delivers.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  // The wording shared by both questions about a missing file. Each test appends the question that
  // belongs to its case, and the comparison is exact.
  static std::string fileGone(const QString& path) {
    return "The project file " + path.toStdString() +
           " no longer exists: it was deleted or moved while the project was open. Tavri Lab still holds the "
           "whole project with every change made to it, but no longer saves it under this name.";
  }

  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  // Built on model_, so it must be declared after it and is destroyed before it.
  ProjectSession session_{model_};
  bool autosave_ = true;
  std::vector<std::string> order_;
  // This flag and the next start as true while the tests expect false, so a signal that never came
  // would make the check fail.
  bool storageAtOpening_ = true;
  bool storageWhenLeft_ = true;
  std::size_t regionsWhenShown_ = 0;
  std::vector<ProjectSessionOffer> offers_;
};

TEST_F(ProjectSessionTest, OpensInItsOrderAndHoldsItsWorkUntilTheEventLoopTurns) {
  const QString path = project("p.tvl");
  const std::string file = path.toStdString();
  std::size_t tasks = 0;
  // The processor outlives the test. With session_ as the context object the connection ends
  // together with the fixture.
  QObject::connect(&TaskProcessor::instance(), &TaskProcessor::scheduledTask, &session_,
                   [&tasks](const std::shared_ptr<Task>& task) {
                     if (std::dynamic_pointer_cast<MeanSpectrumTask>(task)) ++tasks;
                   });
  tavri::test::LogCapture log;
  // Calls the session directly and not the fixture's open(), which would settle and run the held
  // work before it could be observed.
  session_.open(path);
  // With no project open before, the model is cleared all the same.
  EXPECT_THAT(order_,
              ElementsAre("left", "opening " + file, "spectra", "no optical image", "shown " + file, "opened"));
  EXPECT_FALSE(storageAtOpening_) << "the model is bound after the window names the project";
  EXPECT_EQ(regionsWhenShown_, 1u) << "the root region is shown";
  EXPECT_THAT(log.messages("TavriLab"),
              ElementsAre("Opening file " + file, "Loading dictionary", "Dictionary is empty, initializing",
                          "Successfully loaded dictionary", "Initializing model...", "Loading root region...",
                          "Loading default SpectraGroup...", "Sucessfully opened File: " + file,
                          "Checking for autosave Bookmark", "No autosave Bookmark available"));
  ASSERT_NE(model_.getStorage(), nullptr);
  EXPECT_EQ(model_.getStorage()->getFileName(), file);
  // An object added after the opening carries the application's name and version as its producer,
  // although the test writes neither.
  const auto range = model_.getStorage()->addMzRange({{100, 101}}, tavri::ms::ObjectName("Range"));
  EXPECT_EQ(QString::fromStdString(range->getMetaValue("Produced by")),
            QCoreApplication::applicationName() + " Version " + QCoreApplication::applicationVersion());
  // The root region's mean spectrum and the flush wait for the window to show the project.
  EXPECT_TRUE(model_.getOpeningFollowUp().isPending());
  // Nothing may be scheduled inside open(). The single task appears only once settle() has let the
  // event loop turn.
  EXPECT_EQ(tasks, 0u);
  settle();
  EXPECT_FALSE(model_.getOpeningFollowUp().isPending());
  EXPECT_EQ(tasks, 1u);
  EXPECT_THAT(offers_, IsEmpty());
}

// One kind of project and what the window is told about it. The name also becomes part of the
// test's name, so it must be unique and made of letters, digits or underscores; data and images
// are the very strings the fixture records in order_.
struct ProjectSessionKindCase {
  const char* name;
  tavri::test::SessionProjectKind project;
  const char* data;
  const char* images;
  int precision;
};

// GoogleTest finds this by its name and prints the case's name in failures; otherwise it would
// dump the bytes of the struct.
void PrintTo(const ProjectSessionKindCase& c, std::ostream* out) { *out << c.name; }

class ProjectSessionKind : public ProjectSessionTest, public testing::WithParamInterface<ProjectSessionKindCase> {};

// The two facts about the project must come after "opening" and before "shown", so the window
// knows them when it shows the project.
TEST_P(ProjectSessionKind, TellsTheWindowWhatTheProjectHolds) {
  const auto& c = GetParam();
  const QString path = project("p.tvl", c.project);
  session_.open(path);
  EXPECT_THAT(order_, ElementsAre("left", "opening " + path.toStdString(), c.data, c.images,
                                  "shown " + path.toStdString(), "opened"));
  EXPECT_EQ(model_.getDisplayPrecision(), c.precision);
}

// Peak lists are recognised by the exact spelling "Peaks": "peaks" counts as spectra and keeps 3
// decimals. The square axis raises the precision to 5 while the data is still announced as
// spectra, so precision and kind of data must not be derived from each other.
INSTANTIATE_TEST_SUITE_P(
    Projects, ProjectSessionKind,
    testing::Values(ProjectSessionKindCase{"Spectra", {"", "", false}, "spectra", "no optical image", 3},
                    ProjectSessionKindCase{"Peaks", {"Peaks", "", false}, "peak lists", "no optical image", 5},
                    ProjectSessionKindCase{"PeaksInOtherCase", {"peaks", "", false}, "spectra", "no optical image", 3},
                    ProjectSessionKindCase{"SquareAxis", {"", "Square", false}, "spectra", "no optical image", 5},
                    ProjectSessionKindCase{"OpticalImage", {"", "", true}, "spectra", "optical images", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectSessionTest, TheOpenFileAgainOnlyLogs) {
  const QString path = project("p.tvl");
  open(path);
  const auto storage = model_.getStorage();
  // Drops what the first opening recorded, so an empty list means that the second one sent no
  // signal at all, not even that a project was left.
  order_.clear();
  tavri::test::LogCapture log;
  session_.open(path);
  EXPECT_THAT(log.messages("TavriLab"), ElementsAre("Opening file " + path.toStdString(), "File is already opened"));
  EXPECT_THAT(order_, IsEmpty());
  // Still the same storage object, so the open project was not closed and loaded again.
  EXPECT_EQ(model_.getStorage(), storage);
}

TEST_F(ProjectSessionTest, ATaskRunningRefusesTheOpenWithAWarning) {
  tavri::test::WorkerGate gate;
  tavri::test::LogCapture log;
  // Asking already warns the user, and open() warns again. That is why the same message is
  // expected twice.
  EXPECT_TRUE(session_.refusesOpeningForTasks());
  session_.open(project("p.tvl"));
  EXPECT_THAT(log.messages("NotificationManager"),
              ElementsAre("You can not open a new file while tasks are running",
                          "You can not open a new file while tasks are running"));
  // The refusal comes before "Opening file" is logged and before any signal, so a window listening
  // to the session sees nothing of the attempt.
  EXPECT_THAT(log.messages("TavriLab"), IsEmpty());
  EXPECT_THAT(order_, IsEmpty());
  EXPECT_EQ(model_.getStorage(), nullptr);
  // The gate must be opened before settle(), which waits for the worker to become idle and would
  // otherwise wait on the held task.
  gate.open();
  settle();
  EXPECT_FALSE(session_.refusesOpeningForTasks());
}

TEST_F(ProjectSessionTest, WhileAnOpenRunsAnotherOpenAndACloseAreRefused) {
  const QString other = project("other.tvl");
  const QString missing = QString::fromStdString(folder_.file("missing.tvl"));
  ScriptedPrompts prompts;
  tavri::test::LogCapture log;
  // Starts as true, so the later check fails if the scripted answer never ran or if close() went
  // through.
  bool closed = true;
  // The open assistant's box is up inside the open.
  prompts.answer(QMessageBox::Ok, [&] {
    session_.open(other);
    closed = session_.close();
  });
  session_.open(missing);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Warning");
  EXPECT_EQ(prompts.boxes()[0].text, "File " + missing + " not found.");
  EXPECT_FALSE(closed);
  EXPECT_EQ(model_.getStorage(), nullptr);
  // The refused open leaves its line between the start and the failure of the outer one, which
  // proves the nesting. The nested close adds no line here.
  EXPECT_THAT(log.messages("TavriLab"),
              ElementsAre("Opening file " + missing.toStdString(),
                          "Another file is being opened, not opening " + other.toStdString(), "Open File Failed"));
  // Afterwards the open works.
  session_.open(other);
  EXPECT_NE(model_.getStorage(), nullptr);
}

TEST_F(ProjectSessionTest, TheProjectLeftKeepsOneAutosaveBookmarkAndItsIonImagesAreOffered) {
  const QString first = project("first.tvl");
  const QString second = project("second.tvl");
  std::vector<QString> statuses;
  std::vector<std::size_t> autosavesAround;
  // Stands in for the window's busy display. It has to call work() itself, as the bookmark is
  // written in there; the storage is held in a local pointer so that both counts concern the
  // project being left.
  session_.setBusy([&](const QString& status, const std::function<void()>& work) {
    statuses.push_back(status);
    const auto storage = model_.getStorage();
    autosavesAround.push_back(autosaveIds(*storage).size());
    work();
    autosavesAround.push_back(autosaveIds(*storage).size());
  });
  // No project is left here, so this opening adds no status. The single status expected below
  // belongs to the second one.
  open(first);
  auto& images = model_.getSpectraGroupModel().getMzImageModels();
  // Two images get an interval and one stays empty, so exactly two may be restored later.
  images.at(0)->setMzRange({{100, 100.5}});
  images.add();  // empty: not offered
  images.add()->setMzRange({{200, 200.5}});
  order_.clear();
  open(second);
  EXPECT_THAT(order_, ElementsAre("left", "opening " + second.toStdString(), "spectra", "no optical image",
                                  "shown " + second.toStdString(), "opened"));
  EXPECT_FALSE(storageWhenLeft_);
  EXPECT_THAT(statuses, ElementsAre("Creating autosave bookmark"));
  // No autosave bookmark before the work and one after it.
  EXPECT_THAT(autosavesAround, ElementsAre(0u, 1u)) << "the bookmark is written while the user is shown so";
  ASSERT_EQ(offers_.size(), 1u);
  EXPECT_EQ(offers_[0].message, "Restore previous  m/z images");
  EXPECT_EQ(offers_[0].choice, "Restore previous  m/z images");
  // Restored images are appended behind those the new project already has, so they are found at
  // the old size and one past it.
  const auto before = images.size();
  offers_[0].choose();
  ASSERT_EQ(images.size(), before + 2);
  // Each fitted to the new project's interval width, about the interval it was.
  const auto& restoredFirst = images.at(static_cast<int>(before))->getMzRange();
  const auto& restoredSecond = images.at(static_cast<int>(before) + 1)->getMzRange();
  ASSERT_EQ(restoredFirst.size(), 1u);
  ASSERT_EQ(restoredSecond.size(), 1u);
  // Only the middle of the old interval is checked, 100.25 for 100 to 100.5, because the width now
  // comes from the new project.
  EXPECT_TRUE(boost::numeric::in(100.25, restoredFirst[0]));
  EXPECT_TRUE(boost::numeric::in(200.25, restoredSecond[0]));

  // Back in the first project, its own bookmark is offered; a second leaving replaces it.
  offers_.clear();
  open(first);
  ASSERT_FALSE(offers_.empty());
  // The session's own bookmark is the first offer; others may follow it, so only the first is
  // examined.
  EXPECT_EQ(offers_[0].message, "You can continue your work where you stopped last time.");
  EXPECT_EQ(offers_[0].choice, "Restore previous session");
  int restored = 0;
  QObject::connect(&model_, &TavriLabModel::bookmarkRestored, [&restored] { ++restored; });
  offers_[0].choose();
  EXPECT_EQ(restored, 1);
  open(second);
  model_.clear();
  // The first project has been left twice by now. One bookmark and not two shows that the second
  // leaving replaced the earlier one.
  EXPECT_EQ(autosaveIds(*reopenSessionProject(first)).size(), 1u);
}

TEST_F(ProjectSessionTest, WithTheSwitchOffTheBookmarksOfTheProjectLeftAreNotTouched) {
  autosave_ = false;
  const QString first = project("first.tvl");
  // Written into the file before the session opens it. Its ID is kept, because a count of one
  // would not tell an untouched bookmark from a replaced one.
  const std::string kept = tavri::test::addAutosaveBookmark(first);
  int busy = 0;
  session_.setBusy([&busy](const QString&, const std::function<void()>& work) {
    ++busy;
    work();
  });
  open(first);
  open(project("second.tvl"));
  // With the switch off, the busy display must not even appear, since there is nothing to write.
  EXPECT_EQ(busy, 0);
  model_.clear();
  EXPECT_THAT(autosaveIds(*reopenSessionProject(first)), ElementsAre(kept));
}

TEST_F(ProjectSessionTest, TheRootRegionIsLaidOutOnAThreadOfItsOwnBeforeItIsShown) {
  // Atomic, because the layout's thread sets it and the test's thread reads it. The two plain
  // variables below are written before it is set, so whoever has read true also sees their values;
  // this order in the callback must stay.
  std::atomic<bool> laidOut{false};
  std::thread::id thread;
  std::size_t spots = 0;
  session_.setRootLayout([&](const std::shared_ptr<const tavri::ms::SpotList>& shared,
                             const std::shared_ptr<tavri::ms::Registration>& registration) {
    thread = std::this_thread::get_id();
    spots = shared ? shared->size() : 0;
    laidOut = registration != nullptr;
  });
  bool laidOutWhenShown = false;
  // Read inside the signal: after open() returns, the flag alone would not tell whether the layout
  // was ready before the project was shown.
  QObject::connect(&session_, &ProjectSession::shown, [&] { laidOutWhenShown = laidOut; });
  session_.open(project("p.tvl"));
  EXPECT_TRUE(laidOutWhenShown);
  EXPECT_NE(thread, std::this_thread::get_id());
  // The session project has three spots, and the layout must be given the list with all of them.
  EXPECT_EQ(spots, 3u);
}

TEST_F(ProjectSessionTest, ARootLayoutThatFailsIsLoggedAndTheOpenGoesOn) {
  session_.setRootLayout([](const std::shared_ptr<const tavri::ms::SpotList>&,
                            const std::shared_ptr<tavri::ms::Registration>&) {
    // Thrown on the layout's own thread, where an exception that leaves the thread function ends
    // the process. It has to be caught there and carried over to the log.
    throw std::runtime_error("no room");
  });
  tavri::test::LogCapture log;
  const QString path = project("p.tvl");
  session_.open(path);
  const auto messages = log.messages("TavriLab");
  // Logged exactly once, with the exception's text at the end. The opening still runs through to
  // its last signal.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "The root region's images were not laid out ahead: no room"),
            1);
  EXPECT_EQ(order_.back(), "opened");
}

TEST_F(ProjectSessionTest, AWriteAfterTheFileWasRemovedAsksAndTheSavedCopyOpensInItsPlace) {
  const QString path = project("p.tvl");
  const QString copy = QString::fromStdString(folder_.file("rescued.tvl"));
  open(path);
  // The file goes while the project is open. The storage still holds the whole content, which is
  // what makes saving a copy possible.
  fs::remove(path.toStdString());
  ScriptedPrompts prompts;
  // Two answers are queued in the order of asking: first the box, then the file dialog with the
  // copy's name.
  prompts.answer(QMessageBox::Save);
  prompts.answerFile(copy);
  order_.clear();
  model_.getStorage()->addBookmark(tavri::ms::ObjectName("Before lunch"), {}, {});
  // The question may come only after addBookmark has returned, so events run until both the box
  // and the file dialog have been asked. Only then does settle() have the copy's opening to wait
  // for.
  tavri::test::runEventsUntil([&] { return prompts.asked().size() >= 2; });
  settle();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Project File Missing");
  EXPECT_EQ(prompts.boxes()[0].text.toStdString(), fileGone(path) + "\n\nSave the project to a new file now?");
  // Nothing is being closed here, so the choices are to save or to ignore, unlike the question
  // asked when leaving.
  EXPECT_EQ(prompts.boxes()[0].buttons, QMessageBox::Save | QMessageBox::Ignore);
  EXPECT_EQ(prompts.boxes()[0].defaultButton, QMessageBox::Save);
  // The next line reads the second entry, so the test stops here if the copy was never opened.
  ASSERT_GE(order_.size(), 2u);
  EXPECT_EQ(order_[1], "opening " + copy.toStdString()) << "the project left for its copy asks nothing";
  ASSERT_NE(model_.getStorage(), nullptr);
  EXPECT_EQ(model_.getStorage()->getFileName(), copy.toStdString());
  // The copy is at its name: leaving it asks nothing.
  EXPECT_TRUE(session_.unload());
  EXPECT_EQ(prompts.boxes().size(), 1u);
  // The bookmark whose writing found the file gone must be in the copy, so the change that raised
  // the question is not lost.
  EXPECT_THAT(bookmarkNames(copy), ElementsAre("Before lunch"));
  // Saving to the copy must not bring the file back under its old name.
  EXPECT_FALSE(fs::exists(path.toStdString()));
}

// What the user answers when leaving a project whose file has gone.
struct ProjectSessionLeaveCase {
  const char* name;
  QMessageBox::StandardButton answer;
  bool saveAs;  // after Save: the copy's name chosen, else the dialog cancelled
  // Expected result of unload(), and also whether the model is without a storage afterwards.
  bool left;
  bool copySaved;
};

void PrintTo(const ProjectSessionLeaveCase& c, std::ostream* out) { *out << c.name; }

class ProjectSessionUnload : public ProjectSessionTest,
                             public testing::WithParamInterface<ProjectSessionLeaveCase> {};

TEST_P(ProjectSessionUnload, AsksAndDoesWhatTheUserChose) {
  const auto& c = GetParam();
  const QString path = project("p.tvl");
  const QString copy = QString::fromStdString(folder_.file("rescued.tvl"));
  open(path);
  fs::remove(path.toStdString());
  ScriptedPrompts prompts;
  prompts.answer(c.answer);
  // The file dialog follows only the answer Save, so a name is queued only then. An empty name
  // plays the cancelled dialog.
  if (c.answer == QMessageBox::Save) prompts.answerFile(c.saveAs ? copy : QString());
  EXPECT_EQ(session_.unload(), c.left);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Project File Missing");
  EXPECT_EQ(prompts.boxes()[0].text.toStdString(),
            fileGone(path) +
                "\n\nUnless the file was moved, closing the project now loses it. Save the project to a new file "
                "first?");
  EXPECT_EQ(prompts.boxes()[0].buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  // When the user stays, the project must still be open with its storage; when he leaves, the
  // storage must be gone.
  EXPECT_EQ(model_.getStorage() != nullptr, !c.left);
  EXPECT_EQ(fs::exists(copy.toStdString()), c.copySaved);
}

// Cancelling the file dialog after Save counts as staying: nothing is saved and the project stays
// open, just as with Cancel. Discard is the one answer that leaves without a copy.
INSTANTIATE_TEST_SUITE_P(
    Answers, ProjectSessionUnload,
    testing::Values(ProjectSessionLeaveCase{"Save", QMessageBox::Save, true, true, true},
                    ProjectSessionLeaveCase{"SaveCancelled", QMessageBox::Save, false, false, false},
                    ProjectSessionLeaveCase{"Discard", QMessageBox::Discard, false, true, false},
                    ProjectSessionLeaveCase{"Cancel", QMessageBox::Cancel, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectSessionTest, ACloseIsRefusedWhileATaskRunsThenWritesTheAutosaveBookmarkOnce) {
  const QString path = project("p.tvl");
  open(path);
  {
    // Holds the worker for this scope only. When the scope ends the gate goes with it, and
    // settle() can wait for the worker to become idle.
    tavri::test::WorkerGate gate;
    ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Ok);
    EXPECT_FALSE(session_.close());
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, "Cannot Close Tavri Lab");
    EXPECT_EQ(prompts.boxes()[0].text, "Cancel all scheduled or working tasks before exit");
    // The refused close must leave the project open and usable.
    EXPECT_NE(model_.getStorage(), nullptr);
  }
  settle();
  EXPECT_TRUE(session_.close());
  EXPECT_EQ(model_.getStorage(), nullptr);
  // A close that goes through also stops the process's worker, which is why the fixture starts it
  // again for later tests.
  EXPECT_FALSE(TaskProcessor::instance().isRunning());
  {
    // Closed is final: a second close asks nothing and does nothing.
    ScriptedPrompts prompts;
    // No answer is scripted, as no box is expected, and the return value is false because there is
    // nothing left to close.
    EXPECT_FALSE(session_.close());
  }
  // Still one bookmark: neither the refused close nor the repeated one has added another.
  EXPECT_EQ(autosaveIds(*reopenSessionProject(path)).size(), 1u);
}

}  // namespace

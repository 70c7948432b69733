/*
 * Runs parseOptions inside the test process and checks its return code, its window, its prompts
 * and its log. startUpTestParse lends the options to a Qt pre-routine, which starts a stub update
 * feed while the application is being built and writes the feed's address into them. After
 * startUpTestAnswerStartDialogs, scripted prompts are made and destroyed with the application too.
 * Tests look at windows and prompts inside options.runEventLoop, while the application lives, and
 * at copied results once parseOptions has returned. The helpers share file-level state, so a hook
 * a test sets must be in place before the start-up and cleared afterwards.
 */
#include "src/startUp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWizard>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "src/TavriLab.h"
#include "src/StartDialog.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tests/src/startUp/ProcessLog.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/HeldSingleShots.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/support/gui/StubHttpServer.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

// Where the start-up puts its log: the application's data folder under the test's XDG folder.
fs::path startUpTestLogFolder() {
  return tavri::test::processLogFolder();
}

// The start-up runs in the test's own process, so the test's process id is the one in the log
// file's name.
std::vector<std::string> startUpTestLogMessages() {
  return tavri::test::processLogMessages(::getpid());
}

// A line that never came gets the index lines.size(), which tests compare against to state that a
// step did not happen.
std::ptrdiff_t startUpTestIndex(const std::vector<std::string>& lines, const std::string& line) {
  return tavri::test::processLogIndex(lines, line);
}

const QString StartUpTestFeedPath = QStringLiteral("/2017r/update.xml");

// The update feed of every start-up run by startUpTestParse: a stub on the loopback interface.
// It needs the event loop of the application the start-up makes, so it is made with that
// application and its address goes into the options then, before the start-up reads them.
struct StartUpTestFeed {
  // Set only while parseOptions runs; when null, the pre-routine leaves all options alone.
  StartupOptions* options = nullptr;
  // Lives as long as the application and is null after it, so tests read it inside runEventLoop
  // and use requests afterwards.
  std::unique_ptr<tavri::test::StubHttpServer> server;
  // The requests of the last start-up, kept when its application goes.
  std::vector<QString> requests;
  QString startDialogUrl;
  // The main window's delayed calls (its first update check), run only by a test that wants them.
  tavri::test::HeldSingleShots windowTimer;
};
StartUpTestFeed startUpTestFeed;

// Runs from the application's constructor. Results of the previous start-up are dropped here, so
// they stay readable until the next application is made.
void startUpTestMakeFeed() {
  startUpTestFeed.server = std::make_unique<tavri::test::StubHttpServer>();
  startUpTestFeed.requests.clear();
  startUpTestFeed.startDialogUrl.clear();
  if (startUpTestFeed.options) {
    startUpTestFeed.options->appcastUrl = startUpTestFeed.server->url(StartUpTestFeedPath).toStdString();
  }
  // Qt empties its list of post-routines when it runs them, so this one is added again for each
  // application. The requests are copied first because the next line destroys the server that
  // holds them.
  qAddPostRoutine([] {
    startUpTestFeed.requests = startUpTestFeed.server->requests();
    startUpTestFeed.server.reset();
  });
}

// parseOptions with the update feed on the stub and the main window's timer held.
int startUpTestParse(StartupOptions& options, int argc, char** argv) {
  // Qt keeps pre-routines and runs them for every new application. The static makes sure this one
  // is registered once per process; a second registration would build the feed twice for each
  // start-up.
  static const bool registered = [] {
    qAddPreRoutine(startUpTestMakeFeed);
    return true;
  }();
  (void)registered;
  // Must be set before parseOptions, whose application triggers the pre-routine that writes
  // appcastUrl through this pointer.
  startUpTestFeed.options = &options;
  startUpTestFeed.windowTimer.clear();
  // A timer the test has set itself is kept; otherwise delayed calls are held until the test runs
  // them.
  if (!options.singleShotTimer) options.singleShotTimer = startUpTestFeed.windowTimer.timer();
  const int result = parseOptions(options, argc, argv);
  // The options belong to the calling test, so the pointer must not outlive this call.
  startUpTestFeed.options = nullptr;
  // Their window is gone.
  startUpTestFeed.windowTimer.clear();
  return result;
}

// What the user does in the start dialogs of the next start-ups; none: "Open Tavri Lab".
std::function<void(StartDialog&)> startUpTestStartChoice;

// The prompts of each application the start-up makes: its start dialog is answered, once the
// dialog's update request has reached the stub feed; anything else it asks fails the test.
class StartUpTestPrompts : public tavri::test::ScriptedPrompts {
public:
  // Only the start dialog is handled here; any other dialog goes to the base class and needs an
  // answer queued by the test.
  int exec(QDialog& dialog) override {
    if (!qobject_cast<StartDialog*>(&dialog)) return ScriptedPrompts::exec(dialog);
    return run(dialog, [](QDialog& shown) {
      auto& start = static_cast<StartDialog&>(shown);
      startUpTestFeed.startDialogUrl = start.getUpdateFeedUrl();
      auto& server = startUpTestFeed.server;
      // Waits only if the dialog really points at the stub, since otherwise no request would
      // arrive there. Closing without the wait could leave the count of requests to chance.
      if (server && startUpTestFeed.startDialogUrl == server->url(StartUpTestFeedPath)) server->waitForRequests(1);
      start.close();
      // Runs after close(), so a choice such as emitting closeApplication acts on a dialog that is
      // already closed.
      if (startUpTestStartChoice) startUpTestStartChoice(start);
    });
  }
};
// Non-null only while an application made after startUpTestAnswerStartDialogs exists; copy what it
// recorded before the event loop hook returns.
std::unique_ptr<StartUpTestPrompts> startUpTestPrompts;
// What the next start-ups' prompts answer besides their start dialogs, queued as each is made.
std::function<void(tavri::test::ScriptedPrompts&)> startUpTestMoreAnswers;

// Call this before startUpTestParse: the prompts are made by a pre-routine while the application
// is built, and startUpTestMoreAnswers is read at that moment. Repeated calls register nothing
// more.
void startUpTestAnswerStartDialogs() {
  static const bool registered = [] {
    qAddPreRoutine([] {
      startUpTestPrompts = std::make_unique<StartUpTestPrompts>();
      if (startUpTestMoreAnswers) startUpTestMoreAnswers(*startUpTestPrompts);
      qAddPostRoutine([] { startUpTestPrompts.reset(); });
    });
    return true;
  }();
  (void)registered;
}

// argv as the start-up gets it: writable, null-terminated.
struct StartUpTestArguments {
  // The pointers are taken after the words have moved into the member, because the text of a short
  // string can lie inside the string object itself. For the same reason words_ must not change
  // later, and a copy of this struct would still point into the original's words.
  explicit StartUpTestArguments(std::vector<std::string> words) : words_(std::move(words)) {
    for (auto& word : words_) pointers_.push_back(word.data());
    // The closing null is not counted by argc(), so argv()[argc()] is null as in main.
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

// Help wins over the other options and the project file: the result is 1, the event loop hook is
// not reached and no log folder appears.
TEST(startUp, HelpAmongOtherOptionsPrintsOnlyTheTable) {
  StartUpTestArguments arguments({"tavrilab", "-m", "--help", "project.tvl"});
  StartupOptions options;
  bool ran = false;
  options.runEventLoop = [&] { ran = true; return 0; };
  testing::internal::CaptureStdout();
  EXPECT_EQ(startUpTestParse(options, arguments.argc(), arguments.argv()), 1);
  const std::string printed = testing::internal::GetCapturedStdout();

  EXPECT_THAT(printed, HasSubstr("-h [ --help ]                         Print this help message."));
  EXPECT_THAT(printed, HasSubstr("-r [ --restoreregistry ] arg          File to restore registry from"));
  EXPECT_FALSE(ran);
  // Holds only if nothing has logged under this XDG data folder before.
  EXPECT_FALSE(fs::exists(startUpTestLogFolder()));
}

// The error comes first and the option table follows, both on standard error.
TEST(startUp, AnUnknownOptionIsRefusedOnStandardError) {
  StartUpTestArguments arguments({"tavrilab", "--bogus"});
  StartupOptions options;
  testing::internal::CaptureStderr();
  EXPECT_EQ(startUpTestParse(options, arguments.argc(), arguments.argv()), 1);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_THAT(printed, testing::StartsWith("unrecognised option '--bogus'\n"));
  EXPECT_THAT(printed, HasSubstr("Print this help message."));
  EXPECT_FALSE(fs::exists(startUpTestLogFolder()));
}

TEST(startUp, ShowsTheMainWindowRunsTheLoopAndLogsEachStep) {
  startUpTestAnswerStartDialogs();
  startUpTestStartChoice = nullptr;
  StartUpTestArguments arguments({"tavrilab", "-m"});
  StartupOptions options;
  bool windowShown = false;
  std::vector<int> delays;
  std::size_t requestsBeforeTheCheck = 0;
  bool checkAsked = false;
  options.runEventLoop = [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<TavriLab*>(widget) && widget->isVisible()) {
        windowShown = true;
        if (const char* folder = std::getenv("TAVRI_SCREENSHOTS")) {
          widget->grab().save(QString(folder) + "/TavriLab.png");
        }
      }
    }
    // The shown window's update check is due later; it asks the feed once it is run.
    delays = startUpTestFeed.windowTimer.delays();
    // Counted before the held call runs, so this is the start dialog's request alone.
    requestsBeforeTheCheck = startUpTestFeed.server->requests().size();
    startUpTestFeed.windowTimer.runAll();
    // The number is a total: one request from the start dialog plus one from the window's check.
    checkAsked = startUpTestFeed.server->waitForRequests(2);
    return 0;
  };
  EXPECT_EQ(startUpTestParse(options, arguments.argc(), arguments.argv()), 0);
  EXPECT_TRUE(windowShown);
  EXPECT_THAT(delays, ElementsAre(2500));
  // The start dialog asked the feed of the options, then only the window's check asked.
  EXPECT_EQ(startUpTestFeed.startDialogUrl.toStdString(), options.appcastUrl);
  EXPECT_EQ(requestsBeforeTheCheck, 1u);
  EXPECT_TRUE(checkAsked);
  // Reads the copy made by the post-routine, as the server is gone by now.
  EXPECT_THAT(startUpTestFeed.requests, ElementsAre(StartUpTestFeedPath, StartUpTestFeedPath));
  // The application must be destroyed inside parseOptions, or the next start-up in this process
  // could not make its own.
  EXPECT_EQ(QCoreApplication::instance(), nullptr);

  const auto lines = startUpTestLogMessages();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Application started");
  // The program's own translation comes with its resources, linked in as in the program.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Cannot load language file"), 0);
  // The comparisons form a chain. If "Start dialog finished" were missing, its index would be
  // lines.size(), which is less than no other index, so the next comparison would fail.
  EXPECT_LT(startUpTestIndex(lines, "Showing start dialog"), startUpTestIndex(lines, "Start dialog finished"));
  EXPECT_LT(startUpTestIndex(lines, "Start dialog finished"), startUpTestIndex(lines, "Showing main window"));
  EXPECT_LT(startUpTestIndex(lines, "Showing main window"), startUpTestIndex(lines, "Starting main event loop"));
  EXPECT_LT(startUpTestIndex(lines, "Main event loop stopped"),
            startUpTestIndex(lines, "Attempting to close Tavri Lab - No more Logs entries after this!"));
  // Only the main window's end comes later: the task worker stops last.
  EXPECT_EQ(lines.back(), "Stopped");
  // -m: no memory test at all.
  for (const auto& line : lines) EXPECT_THAT(line, testing::Not(HasSubstr("Physical Memory")));
  EXPECT_TRUE(fs::is_directory(startUpTestLogFolder() / "minidump"));
}

// An exception leaving the event loop becomes an error box and the result 1, and the log gets the
// exception's own text.
TEST(startUp, AProjectFileErrorAfterTheCommandLineOpenEndsWithOne) {
  tavri::test::TempDir folder;
  const std::string path = folder.file("project.tvl");
  tavri::test::buildProject(path, {100, 200}, {{1, 2}});
  StartUpTestArguments arguments({"tavrilab", "-m", path});
  StartupOptions options;
  std::unique_ptr<tavri::test::ScriptedPrompts> prompts;
  // The return type is spelled out because a body that only throws would be deduced as void.
  options.runEventLoop = [&]() -> int {
    // Declared outside the hook so that the queued answer is still there when the box appears,
    // after the exception has left the hook.
    prompts = std::make_unique<tavri::test::ScriptedPrompts>();
    prompts->answer(QMessageBox::Ok);
    throw tavri::ms::storage::hdf5::Hdf5Exception("Unable to open dataset /SpectraGroups");
  };
  EXPECT_EQ(startUpTestParse(options, arguments.argc(), arguments.argv()), 1);

  ASSERT_TRUE(prompts);
  ASSERT_EQ(prompts->boxes().size(), 1u);
  EXPECT_EQ(prompts->boxes()[0].title, "Error");
  EXPECT_EQ(prompts->boxes()[0].text, "File is corrupted.");
  const auto lines = startUpTestLogMessages();
  // An index equal to the number of lines means absent: a project on the command line skips the
  // start dialog.
  EXPECT_EQ(startUpTestIndex(lines, "Showing start dialog"), static_cast<std::ptrdiff_t>(lines.size()));
  EXPECT_LT(startUpTestIndex(lines, "Opening file " + path + " provided on command line"),
            startUpTestIndex(lines, "Starting main event loop"));
  EXPECT_LT(startUpTestIndex(lines, "Starting main event loop"),
            startUpTestIndex(lines, "HDF5 Exception occured: Unable to open dataset /SpectraGroups"));
  // The exception bypasses the line logged after a normal end of the loop.
  EXPECT_EQ(startUpTestIndex(lines, "Main event loop stopped"), static_cast<std::ptrdiff_t>(lines.size()));
  prompts.reset();
}

// The project is opened before the event loop starts, so the title already ends with its path when
// the hook looks at it.
TEST(startUp, AProjectOnTheCommandLineOpensInTheShownWindow) {
  tavri::test::TempDir folder;
  const std::string path = folder.file("project.tvl");
  tavri::test::buildProject(path, {100, 200, 300}, {{1, 2, 3}, {4, 5, 6}});
  StartUpTestArguments arguments({"tavrilab", "-m", "--disable-vtk", path});
  StartupOptions options;
  QString title;
  options.runEventLoop = [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!qobject_cast<TavriLab*>(widget) || !widget->isVisible()) continue;
      title = widget->windowTitle();
      widget->grab().save(QStringLiteral(TAVRI_SCREENSHOT_DIR "/TavriLabOpened.png"));
    }
    return 0;
  };
  EXPECT_EQ(startUpTestParse(options, arguments.argc(), arguments.argv()), 0);
  EXPECT_EQ(title, QString::fromStdString(
                       "Tavri Lab 2017r - for research use only - not for use in diagnostic procedures - " + path));
  const auto lines = startUpTestLogMessages();
  EXPECT_LT(startUpTestIndex(lines, "Sucessfully opened File: " + path),
            startUpTestIndex(lines, "Starting main event loop"));
}

// A data file on the command line gets the question File > Open asks, not a refusal as a project.
struct StartUpImportOnlyCase {
  const char* name;
  QMessageBox::StandardButton answer;
  bool imported;
};

class StartUpImportOnly : public testing::TestWithParam<StartUpImportOnlyCase> {};

TEST_P(StartUpImportOnly, AnImzmlFileOnTheCommandLineOffersTheImport) {
  const auto& c = GetParam();
  startUpTestAnswerStartDialogs();
  const std::string path = TAVRI_TEST_DATA_DIR "/imzml/Example_Continuous.imzML";
  QStringList wizardFiles;
  // Captures locals by reference and runs later, while parseOptions builds the application.
  startUpTestMoreAnswers = [&](tavri::test::ScriptedPrompts& prompts) {
    prompts.answer(c.answer);
    if (c.imported) {
      // Queued only for the Yes case, as declining brings up no wizard.
      prompts.answerDialog<QWizard>([&](QWizard& wizard) {
        // On the data sets page the file is listed.
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        // The list may fill after the page is shown, so the page is polled. Names are added only
        // in the round that finds some, because a non-empty list ends the wait.
        QTest::qWaitFor([&] {
          for (const auto* view : wizard.currentPage()->findChildren<QAbstractItemView*>()) {
            const QAbstractItemModel* model = view->model();
            if (model == nullptr || !view->isVisible()) continue;
            // Starts at the first row and searches child rows too, with -1 for no limit on the
            // number of hits.
            for (const auto& item : model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("Example_Continuous"),
                                                 -1, Qt::MatchContains | Qt::MatchRecursive)) {
              wizardFiles << item.data().toString();
            }
          }
          return !wizardFiles.isEmpty();
        });
        // Cancels the wizard once the file was seen, so nothing is imported and the window title
        // stays without a path.
        wizard.reject();
      });
    }
  };
  StartUpTestArguments arguments({"tavrilab", "-m", "--disable-vtk", path});
  StartupOptions options;
  std::vector<tavri::test::ScriptedPrompts::Asked> asked;
  QString title;
  options.runEventLoop = [&] {
    // Copied here because the prompts are destroyed together with the application.
    asked = startUpTestPrompts->asked();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<TavriLab*>(widget) && widget->isVisible()) title = widget->windowTitle();
    }
    return 0;
  };
  EXPECT_EQ(startUpTestParse(options, arguments.argc(), arguments.argv()), 0);
  // The hook refers to locals of this test, so it must not survive into a later start-up.
  startUpTestMoreAnswers = nullptr;

  ASSERT_GE(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, tavri::test::ScriptedPrompts::Kind::Information);
  EXPECT_EQ(asked[0].title, "Information");
  EXPECT_EQ(asked[0].text,
            "Tavri Lab can not open imzML files (*.imzML) directly. The data needs to be imported first. Do you want "
            "to open the importer?");
  // Yes gives the question and the wizard, 2 entries; No gives the question alone. Being an
  // assertion, it also guards the access to asked[1].
  ASSERT_EQ(asked.size(), c.imported ? 2u : 1u);
  if (c.imported) {
    EXPECT_EQ(asked[1].dialogClass, "ImporterWizard");
    EXPECT_FALSE(wizardFiles.isEmpty());
  }
  // No project opened and none refused.
  EXPECT_EQ(title, "Tavri Lab 2017r - for research use only - not for use in diagnostic procedures");
}

INSTANTIATE_TEST_SUITE_P(Answers, StartUpImportOnly,
                         testing::Values(StartUpImportOnlyCase{"Imported", QMessageBox::Yes, true},
                                         StartUpImportOnlyCase{"Declined", QMessageBox::No, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A close request from the start dialog has its own result, 3, distinct from 0 for a normal end
// and 1 for help or an error.
TEST(startUp, TheStartDialogsCloseRequestEndsWithThree) {
  startUpTestAnswerStartDialogs();
  startUpTestStartChoice = [](StartDialog& dialog) { Q_EMIT dialog.closeApplication(); };
  StartUpTestArguments arguments({"tavrilab", "-m"});
  StartupOptions options;
  options.runEventLoop = [&] { return QApplication::exec(); };
  EXPECT_EQ(startUpTestParse(options, arguments.argc(), arguments.argv()), 3);
  // Left set, it would send the close request in the next start-up that shows a start dialog.
  startUpTestStartChoice = nullptr;
}

// For the id 12, both files with exactly that number go, whatever their last part. 1234 begins
// with it and 312 ends with it, so a plain text search would take them too, and notes_12.txt is no
// log file.
TEST(removeLogFilesOfProcess, TakesOnlyTheFilesOfThatExactProcessId) {
  tavri::test::TempDir dir;
  for (const char* name : {"TAVRI_Lab_12_00000.log", "TAVRI_Lab_12_00003.log", "TAVRI_Lab_1234_00000.log",
                           "TAVRI_Lab_312_00000.log", "notes_12.txt"}) {
    std::ofstream(dir.file(name)) << "x";
  }
  removeLogFilesOfProcess(dir.path().string(), "12");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
  EXPECT_THAT(left, testing::UnorderedElementsAre("TAVRI_Lab_1234_00000.log", "TAVRI_Lab_312_00000.log", "notes_12.txt"));
}

}  // namespace

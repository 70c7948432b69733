/*
 * Drives the main window through its help, start dialog, update check, resource center, developer
 * and log console entries, and checks what reaches the user. No test needs a person or the web:
 * `timer_` holds delayed calls until `runAll`, `StubHttpServer` plays the update feed,
 * `DesktopUrlRecorder` keeps the addresses handed to the desktop, and `ScriptedPrompts` answers
 * dialogs. Answers are queued before the action that brings the dialog up, because the dialog runs
 * inside that action. What the update feed is asked hangs on the window's first show, so the feed
 * and the start choice are set before `show()`.
 */
#include "tests/src/TavriLabTesting.h"

#include <QCommandLinkButton>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include <ostream>

#include "src/UserGuideDialog.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using tavri::test::ScriptedPrompts;
TEST_F(TavriLabTest, F1InTheShownWindowOpensTheUserGuideBesideTheProgram) {
  window_->show();
  window_->activateWindow();
  // Qt matches a window's shortcuts only while that window is active, so F1 sent any earlier could
  // go unanswered.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  tavri::test::DesktopUrlRecorder guide("file");
  QTest::keyClick(window_->windowHandle(), Qt::Key_F1);
  EXPECT_THAT(guide.urls,
              ElementsAre(QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/help.pdf").toString()));
}

// The guide the program's build lays out beside the program: a PDF of several pages.
TEST(TavriLabUserGuide, IsAPdfOfSeveralPagesBesideTheProgram) {
  // Binary mode keeps the bytes as they are on disk; the checks below compare raw bytes and count
  // back from the end.
  std::ifstream in(TAVRI_HELP_PDF, std::ios::binary);
  ASSERT_TRUE(in) << TAVRI_HELP_PDF;
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // The end marker has to begin within the last 16 bytes, which leaves room for a line end after
  // it. For a file shorter than 16 bytes the unsigned start wraps to a huge position, `find` gives
  // `npos`, and the check fails without reading out of range.
  EXPECT_NE(pdf.find("%%EOF", pdf.size() - 16), std::string::npos);
  std::size_t pages = 0;
  // "/Type /Page" is also the beginning of "/Type /Pages", the node that groups pages, so each hit
  // is compared again over 12 characters. A file with one "/Type /Pages" and two "/Type /Page"
  // entries gives three hits and a count of 2.
  for (auto at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1)) {
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  EXPECT_GE(pages, 2u);
}

// Points the update framework at a local server, so that a test decides which version the feed
// offers. A test calls `offer`, shows the window to get the check scheduled, then calls
// `runTheCheck`.
class TavriLabUpdateTest : public TavriLabTest {
protected:
  void SetUp() override {
    TavriLabTest::SetUp();
    // Set while the window is still hidden: the first show schedules the check, and a test may
    // replace or clear the address before that.
    UpdateFramework::setAppcastUrl(feedUrl());
  }

  QString feedUrl() const { return server_.url("/2017r/update.xml"); }

  // The feed offers this version from now on.
  void offer(const QByteArray& version) {
    // The length is 0 because the tests look at the version alone and nothing is downloaded.
    server_.answer("/2017r/update.xml", "<enclosure sparkle:version=\"" + version + "\" length=\"0\"/>\n");
  }

  // Runs the delayed check and waits for the feed's answer.
  void runTheCheck() {
    // The checker comes into being when the delayed call runs, so it can be looked up and spied on
    // only after `runAll`. The feed's answer then arrives through the event loop that `wait` keeps
    // turning; the minute is just an upper bound. The request list shows that the feed was asked
    // exactly once.
    timer_.runAll();
    ASSERT_EQ(checkers().size(), 1u);
    QSignalSpy done(checkers()[0], &UpdateChecker::done);
    ASSERT_TRUE(done.wait(60000));
    EXPECT_THAT(server_.requests(), ElementsAre("/2017r/update.xml"));
  }

  std::vector<UpdateChecker*> checkers() const {
    // The list is kept in a local so that `begin` and `end` belong to the same container.
    auto found = window_->findChildren<UpdateChecker*>();
    return std::vector<UpdateChecker*>(found.begin(), found.end());
  }

  // Gives null for no notification as well as for several, so a caller's null check also proves
  // that there is just one.
  NotificationWidget* onlyNotification() const {
    const auto& shown = window_->findChild<NotificationCenter*>()->getNotifications();
    return shown.size() == 1 ? shown.front() : nullptr;
  }

  // The fixture is built anew for every test, so the request list starts empty and a test can
  // compare it as a whole.
  tavri::test::StubHttpServer server_;
};

TEST_F(TavriLabUpdateTest, TheFirstShowAsksTheFeedOnceAndANewerVersionIsPosted) {
  offer("5.01.9600");
  window_->show();
  window_->hide();
  window_->show();
  // Two shows have happened by now, yet a single delay of 2500 ms is waiting: the second show must
  // not schedule another check.
  EXPECT_THAT(timer_.delays(), ElementsAre(2500));
  EXPECT_TRUE(checkers().empty());
  runTheCheck();
  EXPECT_THAT(notifications(), ElementsAre("An update to version 5.01.9600 is available"));
  auto* shown = onlyNotification();
  ASSERT_NE(shown, nullptr);
  EXPECT_THAT(shown->styleSheet().toStdString(), testing::HasSubstr("background: #cefcce;"));
  ASSERT_NE(shown->findChild<QTimer*>(), nullptr);
  // The timer inside the notification is set to 6000 ms, which is its own and does not appear in
  // `timer_`.
  EXPECT_EQ(shown->findChild<QTimer*>()->interval(), 6000);

  // "Update now" hands over to the update framework a quarter second later, which has no
  // dialog of its own here: the box says what this build does instead.
  const int before = UpdateFramework::getUiCheckCount();
  auto* updateNow = shown->findChild<QToolButton*>("actionButton");
  ASSERT_NE(updateNow, nullptr);
  ASSERT_TRUE(updateNow->isVisible() && updateNow->height() > 0);
  EXPECT_EQ(updateNow->text(), "Update now");
  QTest::mouseClick(updateNow, Qt::LeftButton);
  // The 2500 of the first show has left the list with `runAll`, so the click's 250 stands alone.
  // The count below is still unchanged, because the framework is called when the delay runs and
  // not by the click.
  EXPECT_THAT(timer_.delays(), ElementsAre(250));
  EXPECT_EQ(UpdateFramework::getUiCheckCount(), before);
  {
    // The box opens inside `runAll`, so its answer has to be queued first; the block ends the
    // script before the window is shown again.
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Ok);
    timer_.runAll();
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, "Check for Updates");
    EXPECT_EQ(prompts.boxes()[0].text, "This build of Tavri Lab does not download or install updates: install a "
                                       "newer release the way you installed this one.");
  }
  EXPECT_EQ(UpdateFramework::getUiCheckCount(), before + 1);
  window_->hide();
  window_->show();
  // With the check done and the update asked for, showing the window once more schedules nothing.
  EXPECT_TRUE(timer_.delays().empty());
}

// `runTheCheck` still insists on one request, so the empty list means that the answer was read and
// found not newer, not that nobody asked.
TEST_F(TavriLabUpdateTest, NoNewerVersionPostsNothing) {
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
  // As rich text the label would swallow the tags and show 9.0.0; plain text keeps what the feed
  // sent visible and without effect on the layout.
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text(), "An update to version 9.<b>0</b>.0 is available");
}

// Help > Check for Updates as the user reaches it: the menu bar's Help, then the entry.
void tavriLabClickHelpEntry(TavriLab& window, const char* entry) {
  QMenuBar* bar = window.menuBar();
  auto* helpMenu = window.findChild<QMenu*>("menuHelp");
  auto* found = window.findChild<QAction*>(entry);
  ASSERT_TRUE(bar->isVisible() && helpMenu && found);
  // The menu bar is clicked in the middle of the Help title. The entry's place inside the menu is
  // asked for only after the menu is open, since the menu lays out its entries for showing.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(helpMenu->menuAction()).center());
  ASSERT_TRUE(helpMenu->isVisible() && helpMenu->actionGeometry(found).height() > 0);
  QTest::mouseClick(helpMenu, Qt::LeftButton, {}, helpMenu->actionGeometry(found).center());
}

struct TavriLabUpdateBoxCase {
  const char* name;
  bool feed;
  const char* text;
};

void PrintTo(const TavriLabUpdateBoxCase& c, std::ostream* out) { *out << c.name; }

class TavriLabUpdateBox : public TavriLabUpdateTest, public testing::WithParamInterface<TavriLabUpdateBoxCase> {};

TEST_P(TavriLabUpdateBox, CheckForUpdatesSaysAtOnceWhatThisBuildDoes) {
  // `SetUp` has already set the feed's address, so the case without a feed has to take it away
  // again before the window is shown.
  if (!GetParam().feed) UpdateFramework::setAppcastUrl(QString());
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  const int before = UpdateFramework::getUiCheckCount();
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  tavriLabClickHelpEntry(*window_, "actionCheck_for_Updates");
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].kind, ScriptedPrompts::Kind::Information);
  EXPECT_EQ(prompts.boxes()[0].title, "Check for Updates");
  EXPECT_EQ(prompts.boxes()[0].text, GetParam().text);
  EXPECT_EQ(UpdateFramework::getUiCheckCount(), before + 1);
  // Even with a feed set, the menu entry answers by itself: the server sees no request.
  EXPECT_THAT(server_.requests(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, TavriLabUpdateBox,
    testing::Values(TavriLabUpdateBoxCase{"NoFeed", false,
                                          "Updates are not looked up in this build of Tavri Lab: it has no update "
                                          "feed to ask, and it never downloads or installs anything."},
                    TavriLabUpdateBoxCase{"Feed", true,
                                          "This build of Tavri Lab does not download or install updates: install "
                                          "a newer release the way you installed this one."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TavriLabUpdateTest, WithoutAFeedTheFirstShowAsksNothing) {
  UpdateFramework::setAppcastUrl(QString());
  window_->show();
  // The delay is scheduled with or without a feed. The missing address matters only when the delay
  // runs, and then no checker is made.
  EXPECT_THAT(timer_.delays(), ElementsAre(2500));
  timer_.runAll();
  EXPECT_TRUE(checkers().empty());
  EXPECT_THAT(notifications(), IsEmpty());
}

// Where no program opens the guide's PDF (as on a system the setup script leaves), Help shows
// the guide's text in a window of the program, from every road to it.
struct TavriLabGuideCase {
  const char* name;
  // Takes the shown window and asks for the guide in one of the user's ways; it returns after the
  // guide's dialog has been closed.
  std::function<void(TavriLab&)> ask;
};

void PrintTo(const TavriLabGuideCase& c, std::ostream* out) { *out << c.name; }

class TavriLabGuide : public TavriLabTest, public testing::WithParamInterface<TavriLabGuideCase> {};

TEST_P(TavriLabGuide, WithoutAPdfViewerTheGuideShowsInTheProgram) {
  // The guide as the build lays it out beside the program.
  window_->setGuideFolder(QFileInfo(TAVRI_HELP_PDF).absolutePath());
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  ScriptedPrompts prompts;
  QString heading;
  bool laidOut = false;
  // The handler runs while the guide is open, so size and heading are copied into locals and
  // checked after the dialog is gone. An ASSERT that fails in here leaves the handler only, which
  // is why `laidOut` starts as false.
  prompts.answerDialog<UserGuideDialog>([&](UserGuideDialog& guide) {
    auto* text = guide.findChild<QTextBrowser*>("guideBrowser");
    ASSERT_NE(text, nullptr);
    laidOut = text->isVisible() && text->width() > 300 && text->height() > 300;
    heading = text->document()->begin().text();
    auto* close = guide.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Close);
    ASSERT_TRUE(close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
  });
  GetParam().ask(*window_);
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(prompts.asked()[0].dialogClass, "UserGuideDialog");
  EXPECT_TRUE(laidOut);
  // The Markdown is laid out, not shown as it is written.
  EXPECT_EQ(heading, "Tavri Lab user guide");
}

INSTANTIATE_TEST_SUITE_P(
    Roads, TavriLabGuide,
    testing::Values(
        TavriLabGuideCase{"F1", [](TavriLab& window) { QTest::keyClick(window.windowHandle(), Qt::Key_F1); }},
        TavriLabGuideCase{"HelpMenu", [](TavriLab& window) { tavriLabClickHelpEntry(window, "actionHelp"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TavriLabTest, TheStartDialogsHelpShowsTheGuideWithoutAPdfViewer) {
  window_->setGuideFolder(QFileInfo(TAVRI_HELP_PDF).absolutePath());
  ScriptedPrompts prompts;
  prompts.answerDialog<StartDialog>([](StartDialog& dialog) {
    auto* help = dialog.findChild<QCommandLinkButton*>("helpLinkButton");
    ASSERT_TRUE(help->isVisible() && help->height() > 0);
    QTest::mouseClick(help, Qt::LeftButton);
  });
  // Queued before the start dialog runs: the click on its help button brings up the guide within
  // the same `showStartDialog` call, so both dialogs are asked for, in this order.
  prompts.answerDialog<UserGuideDialog>([](UserGuideDialog& guide) { guide.reject(); });
  window_->showStartDialog();
  ASSERT_EQ(prompts.asked().size(), 2u);
  EXPECT_EQ(prompts.asked()[1].dialogClass, "UserGuideDialog");
}

TEST_F(TavriLabTest, HelpThatCannotShowTheGuideNamesItsFile) {
  // The folder set here has to come back in the message, which names help.pdf in that folder and
  // not the one beside the program.
  window_->setGuideFolder(QString::fromStdString(folder_.path().string()));
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  QTest::keyClick(window_->windowHandle(), Qt::Key_F1);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Information");
  EXPECT_EQ(prompts.boxes()[0].text.toStdString(),
            "Unable to show the user guide: no program to open " + folder_.path().string() +
                "/help.pdf was found. Please open it with a PDF viewer.");
}

// The prompts of a start: the start dialog gets one choice, as its buttons make it (close, then
// signal); a file dialog the choice opens is cancelled, and every dialog of another part of
// the program it runs (not a box or progress) is closed and its class kept.
class TavriLabTestStartChoice : public tavri::test::ScriptedPrompts {
public:
  // `choose` is copied into the handler because it runs later, when the window executes the start
  // dialog. The feed address and the parent are read before the dialog closes.
  explicit TavriLabTestStartChoice(std::function<void(StartDialog&)> choose) {
    answerDialog<StartDialog>([this, choose](StartDialog& dialog) {
      chosen = true;
      feedUrl = dialog.getUpdateFeedUrl();
      hadParent = dialog.parentWidget() != nullptr;
      dialog.close();
      choose(dialog);
    });
  }

  // Start dialogs, message boxes and progress dialogs keep the scripted handling of the base
  // class. Anything else is rejected at once, and its class is kept unless it is a file dialog.
  // That is why the "Open" case expects an empty list and "Import" expects "ImporterWizard".
  int exec(QDialog& dialog) override {
    if (qobject_cast<StartDialog*>(&dialog) || qobject_cast<QMessageBox*>(&dialog) ||
        qobject_cast<ProgressReportDialog*>(&dialog)) {
      return ScriptedPrompts::exec(dialog);
    }
    if (!qobject_cast<QFileDialog*>(&dialog)) classes.push_back(dialog.metaObject()->className());
    return run(dialog, [](QDialog& shown) { shown.reject(); });
  }

  bool chosen = false;
  // Starts as true, the value the test refuses, so that it passes only after the handler has
  // looked at a real dialog.
  bool hadParent = true;
  QString feedUrl;
  /// The other dialogs, closed.
  std::vector<std::string> classes;
};

struct TavriLabStartCase {
  const char* name;
  std::function<void(StartDialog&, const QString& project)> choose;
  std::vector<std::string> dialogs;  // what the choice ran
  bool opened;
  // What `timer_` holds once the window has been shown: 2500 for the window's own update check,
  // 250 for the framework's check, empty when the choice suppresses both.
  std::vector<int> delaysAfterShow;
};

class TavriLabStart : public TavriLabUpdateTest, public testing::WithParamInterface<TavriLabStartCase> {};

TEST_P(TavriLabStart, EachChoiceRunsItsEntryAndOnlySomeSuppressTheUpdateCheck) {
  const auto& c = GetParam();
  const QString path = project("p.tvl");
  tavri::test::DesktopUrlRecorder manual("file");
  // The references to `c` and `path` stay valid because `choice` lives in the same scope; it must
  // exist before `showStartDialog` for the dialog to be answered.
  TavriLabTestStartChoice choice([&](StartDialog& dialog) { c.choose(dialog, path); });
  window_->showStartDialog();
  ASSERT_TRUE(choice.chosen);
  EXPECT_FALSE(choice.hadParent);
  EXPECT_EQ(choice.feedUrl, feedUrl());
  EXPECT_EQ(choice.classes, c.dialogs);
  EXPECT_EQ(model_.getStorage() != nullptr, c.opened);
  window_->show();
  // Delays are compared after the show, so they include one left by the choice itself: "Update"
  // gives {250} and not {250, 2500}.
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
  // Asking for help before the first show suppresses the update check, just as the start dialog's
  // "Help" choice does.
  EXPECT_TRUE(timer_.delays().empty());
}

TEST_F(TavriLabTest, TheResourceCenterOpensInTheBrowser) {
  tavri::test::DesktopUrlRecorder browser("https");
  tavri::test::ScriptedPrompts prompts;
  action("actionTavri_Resource_Center")->trigger();
  EXPECT_THAT(browser.urls, ElementsAre("https://www.tavri.org/mediacenter/"));
  // A browser that takes the address leaves nothing to tell the user; the next test covers the box
  // shown when none does.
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
  // `children()` lists direct children in the order they were added, so this catches a behaviour
  // that is missing, doubled or created out of turn. Other children, such as menus, are passed
  // over by name.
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
    // A new script for each entry keeps the count of dialogs at one per pass of the loop.
    tavri::test::ScriptedPrompts prompts;
    prompts.answerDialog([](QDialog& shown) { shown.reject(); });
    // The entries are found by object name first; "Show Test Dialog" is the text of its action, so
    // the lookup falls back to the text.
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
  // Triggered from the running event loop, so that the exception passes through Qt's event
  // delivery, where the application's hook can take it; a direct call would throw it into the
  // test. Nothing in the test calls quit, so the loop has to end by itself, with code 0.
  QTimer::singleShot(0, window_.get(), [&] { actionWithText("Uncaught Exception")->trigger(); });
  EXPECT_EQ(QApplication::exec(), 0);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_THAT(log.messages("TavriApplication"), ElementsAre("Exception occured: test"));
}

TEST_F(TavriLabTest, SegmentationFaultEndsTheProcessWithThatSignal) {
  // The threadsafe style runs the test program anew for the child instead of going on from a fork,
  // which could inherit locks held by other threads. The crash then hits that child, and the
  // parent checks its signal.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(actionWithText("Segmentation Fault")->trigger(), testing::KilledBySignal(SIGSEGV), "");
}

// Writes the arguments it gets into the file named by TAVRI_TAILVIEW_OUTPUT.
class TavriLabTestTailview {
public:
  explicit TavriLabTestTailview(const std::string& output)
      : program_(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("Tailview.exe")) {
    {
      // The inner block closes the script before it is used: Linux refuses to execute a file that
      // is still open for writing.
      std::ofstream script(program_.toStdString());
      // The arguments go to a ".part" file that is then renamed. A reader waiting for the output
      // therefore finds either no file or a complete one, never half a list.
      script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$TAVRI_TAILVIEW_OUTPUT.part\"\n"
                "mv \"$TAVRI_TAILVIEW_OUTPUT.part\" \"$TAVRI_TAILVIEW_OUTPUT\"\n";
    }
    // A newly written file is not executable, so the owner's right to run it is added here.
    QFile::setPermissions(program_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("TAVRI_TAILVIEW_OUTPUT", output.c_str(), 1);
  }
  ~TavriLabTestTailview() {
    // The script lies beside the program, where later tests would find it, so it goes together
    // with the variable.
    QFile::remove(program_);
    ::unsetenv("TAVRI_TAILVIEW_OUTPUT");
  }

private:
  QString program_;
};

TEST_F(TavriLabTest, TheLogConsoleGetsTheNewestLogFileOfThisProcessOnly) {
  const QDir logs(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
  ASSERT_TRUE(logs.mkpath("."));
  const QString pid = QString::number(QCoreApplication::applicationPid());
  // Modification times fixed by hand, after any real log; other processes' files are newer still.
  const std::vector<std::pair<QString, int>> files = {{"TAVRI_Lab_" + pid + "_00000.log", 1},
                                                      {"TAVRI_Lab_" + pid + "_00002.log", 3},
                                                      {"TAVRI_Lab_" + pid + "_00001.log", 2},
                                                      {"TAVRI_Lab_" + pid + "1_00000.log", 4},
                                                      {"TAVRI_Lab_1" + pid + "_00000.log", 5},
                                                      {"notes_" + pid + ".txt", 6}};
  // With process 42 the decoys are TAVRI_Lab_421_00000.log and TAVRI_Lab_142_00000.log, newer than
  // the process's own logs; matching just the beginning or end of the number would pick one of
  // them. Among its own files 00002 has day 3 and wins, although it is written before 00001.
  for (const auto& [name, day] : files) {
    QFile file(logs.absoluteFilePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    // Written out first: the write would otherwise set the time again when the file closes.
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2100, 1, day), QTime(12, 0), Qt::UTC), QFileDevice::FileModificationTime));
  }
  const std::string output = folder_.file("tailview.txt");
  // Has to exist before the entry is triggered: the console is started from the program's folder
  // and inherits the variable that names the output.
  TavriLabTestTailview tailview(output);
  actionWithText("Open Log Console")->trigger();
  // The console runs on its own; the bound only turns a hang into a failure.
  tavriLabTestWaitUntil([&] { return std::ifstream(output).good(); });
  std::ifstream in(output);
  std::vector<std::string> arguments;
  // The script writes one argument per line, so a single line also proves that the console got the
  // path and no other argument.
  for (std::string line; std::getline(in, line);) arguments.push_back(line);
  EXPECT_THAT(arguments, ElementsAre(logs.absoluteFilePath("TAVRI_Lab_" + pid + "_00002.log").toStdString()));
}

}  // namespace

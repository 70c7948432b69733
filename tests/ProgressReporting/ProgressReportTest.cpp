/*
 * Exercises the two progress displays, a modal dialog and an embeddable panel, which run a work
 * while showing its steps, remaining time, warnings, errors and cancellation. Reports are either
 * handed straight to the on... slots or sent by a work through a callback, on a thread of its own
 * or on the calling one. Scripted prompts answer the message boxes, which would otherwise wait for
 * a user, so answers are queued before the call that opens the box. Order between the GUI and the
 * work is forced with promises used as gates, and time is read from a clock the test sets.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTextEdit>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Common/platform/TaskbarProgress.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "ProgressReporting/ProgressReportWidget.h"
#include "tavri/Assert.h"
#include "tests/support/LogCapture.h"
#include "tests/support/gui/PendingPaint.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::ElementsAre;

// A clock the test sets: remaining times never depend on how fast the test runs.
struct ProgressReportTestClock {
  // In milliseconds: 10000 shows up as 10 seconds in the labels.
  qint64 now = 0;
  ProgressReportState::Clock function() {
    // Captures this, so the clock must outlive the dialog that uses it; the tests declare it first
    // for that reason.
    return [this] { return now; };
  }
};

QString progressReportTestLabel(ProgressReportWidget& panel) {
  // Finds the label by its object name, so the name in the widget must stay the same.
  return panel.findChild<QLabel*>("statusLabel")->text();
}

// The step counts from 0 and of is the index of the last step, not their number: 0 of 4 is shown
// as "Step 1 / 5".
struct StatusCase {
  const char* name;
  int step;
  int of;
  const char* desc;
  const char* shown;
};

class ProgressReportStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(ProgressReportStatus, ShowsTheStepCountedFromOne) {
  const auto& c = GetParam();
  ProgressReportDialog dialog;
  // The dialog and the panel get the same report and must show the same text.
  dialog.onStatusChanged(c.step, c.of, c.desc);
  EXPECT_EQ(dialog.labelText().toStdString(), c.shown);
  ProgressReportWidget panel;
  panel.onStatusChanged(c.step, c.of, c.desc);
  EXPECT_EQ(progressReportTestLabel(panel).toStdString(), c.shown);
}

// With 0 of 0 there is a single step and the numbering is left out. A step beyond the last, 2 of
// 1, is shown as the last, 2 / 2.
INSTANTIATE_TEST_SUITE_P(
    Steps, ProgressReportStatus,
    testing::Values(StatusCase{"FirstOfFive", 0, 4, "Loading", "Step 1 / 5: Loading"},
                    StatusCase{"SingleUnnumbered", 0, 0, "Saving", "Saving"},
                    StatusCase{"StepClampedToTheLast", 2, 1, "x", "Step 2 / 2: x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressReportDialog, AStepGoingBackKeepsTheHighestStepAndRestartsTheTimer) {
  ProgressReportTestClock clock;
  ProgressReportDialog dialog;
  dialog.setClock(clock.function());
  dialog.onStatusChanged(3, 4, "a");
  dialog.onProgressChanged(10);
  // The bar counts in tenths of a percent, so 100 % is 1000.
  EXPECT_EQ(dialog.maximum(), 1000);

  clock.now = 10000;
  // Step 1 comes after step 3, so the number stays at 4 of 5 while the text changes. The maximum
  // of 0 makes the bar show that it is busy until the next progress report.
  dialog.onStatusChanged(1, 4, "b");
  EXPECT_EQ(dialog.labelText(), "Step 4 / 5: b");
  EXPECT_EQ(dialog.maximum(), 0) << "busy after a step change";
  // The timer restarted at 10 s: 10 s later at 50 % another 10 s remain.
  clock.now = 20000;
  dialog.onProgressChanged(50);
  EXPECT_EQ(dialog.labelText(), "Step 4 / 5: b\n About 10 seconds left for this step");

  // The step shown again: text replaced, timer and range kept.
  dialog.onStatusChanged(3, 4, "c");
  EXPECT_EQ(dialog.maximum(), 1000);
  // The clock still stands at 20 s. Had the timer restarted, no time would have passed and the
  // line about the rest could not say 10 seconds.
  dialog.onProgressChanged(50);
  EXPECT_EQ(dialog.labelText(), "Step 4 / 5: c\n About 10 seconds left for this step");
}

// The elapsed time is in milliseconds and the percentage is that of the current step.
struct RemainingCase {
  const char* name;
  qint64 elapsed;
  double percent;
  const char* shown;
};

class ProgressReportRemaining : public testing::TestWithParam<RemainingCase> {};

TEST_P(ProgressReportRemaining, EstimatesTheRestOfTheStepAtItsRateSoFar) {
  const auto& c = GetParam();
  ProgressReportTestClock clock;
  ProgressReportDialog dialog;
  dialog.setClock(clock.function());
  // Starts the step's timer at clock 0, so it has to come before the clock is moved.
  dialog.onStatusChanged(0, 0, "Work");
  clock.now = c.elapsed;
  dialog.onProgressChanged(c.percent);
  EXPECT_EQ(dialog.labelText().toStdString(), c.shown);
}

// The rest is elapsed * (100 - percent) / percent, which at 50 % equals the time elapsed. 125000
// ms is 2 minutes 5 seconds; 250000 ms is 4 minutes 10 seconds, of which the seconds are left out.
// Below one second no line is added.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProgressReportRemaining,
    testing::Values(
        RemainingCase{"TenSeconds", 10000, 50, "Work\n About 10 seconds left for this step"},
        RemainingCase{"BelowASecondSaysNothing", 400, 50, "Work"},
        RemainingCase{"TwoUnits", 125000, 50, "Work\n About 2 minutes, 5 seconds left for this step"},
        RemainingCase{"SecondsDroppedFromFourMinutes", 250000, 50, "Work\n About 4 minutes left for this step"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressReport, TheDialogShowsAFullStepButThePanelOnlyWhatIsLeftOfIt) {
  ProgressReportDialog dialog;
  dialog.onProgressChanged(100);
  EXPECT_EQ(dialog.value(), 1000);
  EXPECT_EQ(dialog.getTaskbarProgress().getValue(), 1000);

  ProgressReportWidget panel;
  auto* bar = panel.findChild<QProgressBar*>("progressBar");
  // The panel shows the percentage left after whole hundreds: 30 gives 300 and 150 gives 500.
  // Exactly 100 leaves nothing, and the bar keeps its last value.
  panel.onProgressChanged(30);
  EXPECT_EQ(bar->value(), 300);
  panel.onProgressChanged(100);
  EXPECT_EQ(bar->value(), 300);
  panel.onProgressChanged(150);
  EXPECT_EQ(bar->value(), 500);
}

TEST(ProgressReportDialog, AFailingWorkShowsOneErrorBoxAndIsCollected) {
  tavri::test::ScriptedPrompts prompts;
  // Queued before run, because the box opens inside run.
  prompts.answer(QMessageBox::Ok);
  ProgressReportDialog dialog;
  dialog.run([] { throw std::runtime_error("disk full"); });
  EXPECT_TRUE(dialog.hasError());
  // The text of the exception reaches the caller through getMessages as well as the user through
  // the box.
  EXPECT_THAT(dialog.getMessages(), ElementsAre("disk full"));
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error occured");
  EXPECT_EQ(prompts.boxes()[0].text, "disk full");
  EXPECT_FALSE(dialog.isVisible());
}

// A failed assertion of the library: the user and the caller get its message, the box's
// details its source position and backtrace.
void progressReportTestFailAssertion() {
  const bool matches = false;
  TAVRI_ASSERT(matches, "cvRef does not match accession");
}

TEST(ProgressReport, AFailedAssertionShowsItsMessageAndKeepsTheBacktraceBehindTheDetails) {
  // Runs the same failure through the dialog and the panel, which must report it alike. The flag
  // is streamed into the expectations so that a failure tells which one it was.
  for (const bool panel : {false, true}) {
    tavri::test::ScriptedPrompts prompts;
    bool detailsShown = false;
    // The function runs while the box is shown, the one time at which the visibility of its
    // details can be read.
    prompts.answerShown(QMessageBox::Ok, [&](QMessageBox& box) {
      // The details are a text edit of the box, hidden until its details button is pressed.
      for (auto* details : box.findChildren<QTextEdit*>()) detailsShown = detailsShown || details->isVisible();
    });
    QStringList messages;
    if (panel) {
      ProgressReportWidget widget;
      widget.run(progressReportTestFailAssertion);
      // Copied out here, since the widget ends with this block.
      messages = widget.getMessages();
    } else {
      ProgressReportDialog dialog;
      dialog.run(progressReportTestFailAssertion);
      messages = dialog.getMessages();
    }
    EXPECT_THAT(messages, ElementsAre("cvRef does not match accession")) << panel;
    ASSERT_EQ(prompts.boxes().size(), 1u) << panel;
    const auto box = prompts.boxes()[0];
    EXPECT_EQ(box.title, "Error occured");
    EXPECT_EQ(box.text, "cvRef does not match accession");
    EXPECT_THAT(box.detailedText.toStdString(),
                testing::HasSubstr("tests/ProgressReporting/ProgressReportTest.cpp:"));
    EXPECT_THAT(box.detailedText.toStdString(), testing::HasSubstr("-- Tavri lib backtrace:"));
    EXPECT_FALSE(detailsShown);
  }
}

TEST(ProgressReportDialog, AnErrorWhileTheBoxIsOpenIsOnlyCounted) {
  tavri::test::ScriptedPrompts prompts;
  ProgressReportDialog dialog;
  // Reports the second error while the box of the first is still open. It must neither open
  // another box nor add its text to the messages.
  prompts.answer(QMessageBox::Ok, [&] { dialog.onErrorOccured("second"); });
  dialog.onErrorOccured("first");
  EXPECT_EQ(prompts.boxes().size(), 1u);
  EXPECT_THAT(dialog.getMessages(), ElementsAre("first"));
  EXPECT_TRUE(dialog.hasError());
}

TEST(ProgressReportDialog, AWorkThatEndsWithinTheDelayNeverShowsTheDialog) {
  tavri::test::ScriptedPrompts prompts;
  ProgressReportDialog dialog;
  bool everShown = false;
  QObject::connect(&dialog, &QDialog::finished, [&] { everShown = true; });
  // Watches for a Show event, so even a dialog that appears briefly and closes again is noticed.
  // Returning false lets every event go on to the dialog.
  struct ShowSpy : QObject {
    bool* shown;
    explicit ShowSpy(bool* s) : shown(s) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Show) *shown = true;
      return false;
    }
  } spy(&everShown);
  dialog.installEventFilter(&spy);
  // The delay only bounds the wait: the work's end ends it.
  dialog.run([&] {
    // Both reports come from the work's side and are queued, so the label is correct after run
    // only if run has handled them.
    dialog.getCallback().status(0, 0, "Quick");
    dialog.getCallback().finished();
  }, 120000);
  EXPECT_FALSE(everShown);
  EXPECT_TRUE(prompts.boxes().empty());
  EXPECT_EQ(dialog.labelText(), "Quick") << "queued reports are taken before run returns";
}

TEST(ProgressReportDialog, AQuickWorkRunsTheQueuedCallsButLeavesThePaintingToTheEventLoop) {
  tavri::test::ScriptedPrompts prompts;
  tavri::test::PendingPaint window;
  // The window must be up before the run, or a count of zero paints would prove nothing.
  ASSERT_TRUE(window.shown());
  ProgressReportDialog dialog;
  dialog.run([&] {
    dialog.getCallback().status(0, 0, "Quick");
    dialog.getCallback().finished();
  }, 120000);
  EXPECT_TRUE(window.queuedRan()) << "a storage notification queued meanwhile is handled before run returns";
  EXPECT_EQ(dialog.labelText(), "Quick");
  EXPECT_EQ(window.paints(), 0) << "the window is painted once the caller's change is complete";
  // Spins the event loop until the held-back paint arrives, which shows that it was put off and
  // not lost.
  QTRY_VERIFY(window.paints() > 0);
}

// Every event that reaches a progress dialog, from any object of the application.
struct ProgressReportTestDialogSpy : QObject {
  // Installed on the application object, the filter sees the events of other objects too, so a
  // dialog made deep inside a call is noticed without a pointer to it.
  ProgressReportTestDialogSpy() { QCoreApplication::instance()->installEventFilter(this); }
  ~ProgressReportTestDialogSpy() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent*) override {
    // Matches by class name, which includes classes derived from QProgressDialog.
    if (watched->inherits("QProgressDialog")) ++events;
    return false;
  }
  int events = 0;
};

TEST(ProgressReportDialog, ADeferredQuickWorkBuildsNoDialog) {
  tavri::test::ScriptedPrompts prompts;
  ProgressReportTestDialogSpy spy;
  bool queuedRan = false;
  // The delay only bounds the wait: the work's end ends it.
  const bool failed = ProgressReportDialog::runDeferred(
      [&](tavri::Callback& callback) {
        callback.status(0, 0, "Quick");
        // Posted to the application object, so it runs on the GUI thread, and only once that
        // thread handles its queue. The flag is a local, which is why it must have run before
        // runDeferred returns.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { queuedRan = true; }, Qt::QueuedConnection);
        callback.finished();
      },
      120000);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(queuedRan) << "a storage notification queued meanwhile is handled before the run returns";
  EXPECT_EQ(spy.events, 0) << "no dialog was made";
  EXPECT_TRUE(prompts.boxes().empty());
}

TEST(ProgressReportDialog, ADeferredQuickWorkThatFailsShowsOneErrorBox) {
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  // The result tells whether the work failed. The box has to appear even though the work ended too
  // soon for a progress dialog.
  const bool failed = ProgressReportDialog::runDeferred(
      [](tavri::Callback& callback) {
        callback.status(0, 0, "Quick");
        throw std::runtime_error("disk full");
      },
      120000);
  EXPECT_TRUE(failed);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error occured");
  EXPECT_EQ(prompts.boxes()[0].text, "disk full");
}

// Counts the works a thread has run: a thread of its own starts again at zero.
thread_local int progressReportTestRunsOnThread = 0;

// An ion image's read is a deferred quick work: each one after the first finds the last one's
// thread waiting instead of starting its own.
TEST(ProgressReportDialog, DeferredWorksOneAfterAnotherRunOnOneThread) {
  tavri::test::ScriptedPrompts prompts;
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    int runs = 0;
    EXPECT_FALSE(ProgressReportDialog::runDeferred(
        [&runs](tavri::Callback& callback) {
          // Written on the thread that runs the work and read after runDeferred has returned, so
          // no lock is needed.
          runs = ++progressReportTestRunsOnThread;
          callback.finished();
        },
        120000));
    seen.push_back(runs);
  }
  // Compared with the first run instead of with 1, so a thread that has already counted, as when
  // the test is repeated in one process, does not matter. A new thread for each work would give
  // the same number three times.
  EXPECT_EQ(seen[1], seen[0] + 1);
  EXPECT_EQ(seen[2], seen[0] + 2);
  EXPECT_TRUE(prompts.boxes().empty());
}

// A deferred work too small to keep the user waiting runs on the calling thread: its queued
// calls, warnings and errors still reach the user as a quick work's on a kept thread do.
struct CallingThreadCase {
  // The boxes are written as "title: text". The warnings are parts of the expected log lines,
  // since a warning goes to the log and opens no box.
  const char* name;
  std::function<void(tavri::Callback&)> work;
  bool failed;
  std::vector<std::string> boxes;
  std::vector<std::string> warnings;
};

class ProgressReportCallingThread : public testing::TestWithParam<CallingThreadCase> {};

TEST_P(ProgressReportCallingThread, ReportsAsAQuickWorkOnAKeptThread) {
  tavri::test::ScriptedPrompts prompts;
  // An answer is queued only where the case expects a box, so none is left over in the others.
  if (!GetParam().boxes.empty()) prompts.answer(QMessageBox::Ok);
  tavri::test::LogCapture log;
  std::thread::id ranOn;
  bool queuedRan = false;
  const bool failed = ProgressReportDialog::runDeferred(
      [&](tavri::Callback& callback) {
        // Noted from inside the work and compared below with the test's own thread.
        ranOn = std::this_thread::get_id();
        callback.status(0, 0, "Small");
        // Here the call is posted to the very thread that runs the work, so it can run only after
        // the work has returned, yet still before runDeferred does.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { queuedRan = true; }, Qt::QueuedConnection);
        GetParam().work(callback);
      },
      120000, true);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(failed, GetParam().failed);
  EXPECT_TRUE(queuedRan) << "a storage notification queued meanwhile is handled before the run returns";
  std::vector<std::string> boxes;
  for (const auto& box : prompts.boxes()) boxes.push_back((box.title + ": " + box.text).toStdString());
  EXPECT_EQ(boxes, GetParam().boxes);
  std::vector<std::string> warnings;
  for (const std::string& line : log.lines()) {
    // Keeps the dialog's own warnings and leaves out other lines logged during the run.
    if (line.find("[ProgressReportDialog] [warning]") != std::string::npos) warnings.push_back(line);
  }
  EXPECT_EQ(warnings.size(), GetParam().warnings.size());
  // A wrong count does not stop the test, so the loop ends with the shorter list and stays within
  // both.
  for (std::size_t i = 0; i < std::min(warnings.size(), GetParam().warnings.size()); ++i) {
    EXPECT_THAT(warnings[i], testing::HasSubstr(GetParam().warnings[i]));
  }
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A work can fail in two ways with the same outcome: it throws, or it calls error and returns. In
// neither case does finished follow.
INSTANTIATE_TEST_SUITE_P(
    ProgressReportDialog, ProgressReportCallingThread,
    testing::Values(
        CallingThreadCase{"quiet", [](tavri::Callback& callback) { callback.finished(); }, false, {}, {}},
        CallingThreadCase{"warning",
                          [](tavri::Callback& callback) {
                            callback.warning("2 spectra skipped");
                            callback.finished();
                          },
                          false,
                          {},
                          {"2 spectra skipped"}},
        CallingThreadCase{"thrown", [](tavri::Callback&) { throw std::runtime_error("disk full"); }, true,
                          {"Error occured: disk full"}, {}},
        CallingThreadCase{"reported", [](tavri::Callback& callback) { callback.error("no access"); }, true,
                          {"Error occured: no access"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The work stands at a gate the test opens only after the user has pressed Cancel in the shown
// dialog and confirmed: with no delay the dialog comes at once, and nothing depends on timing.
TEST(ProgressReportDialog, ADeferredLongWorkShowsTheDialogWhichCancelsIt) {
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Yes);
  std::promise<void> pressed;
  auto gate = pressed.get_future();
  QString label;
  QSize shownSize;
  // Queued before the blocking call below and run by the event loop inside it, when the dialog is
  // already the active modal window.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<ProgressReportDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // The work's first report came before the dialog existed.
    QTRY_COMPARE(dialog->labelText(), QString("Long"));
    label = dialog->labelText();
    shownSize = dialog->size();
    auto* cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible() && cancel->width() > 0 && cancel->height() > 0);
    // The click opens the question, which the queued Yes answers before the click returns. The
    // cancellation is therefore set when the next line opens the gate.
    QTest::mouseClick(cancel, Qt::LeftButton);
    pressed.set_value();
  });
  bool cancelled = false;
  const bool failed = ProgressReportDialog::runDeferred(
      [&](tavri::Callback& callback) {
        callback.status(0, 0, "Long");
        gate.wait();
        // Read once the gate is open, so the answer cannot depend on how fast the work runs.
        cancelled = callback.isCancelled();
      },
      0);
  // A cancelled work does not count as a failed one.
  EXPECT_FALSE(failed);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(label, "Long");
  EXPECT_GE(shownSize.width(), 500);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].text, "Do you really want to cancel?");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ProgressReportDialog, AWorkThatReturnsWithoutAWordStillEndsTheRun) {
  ProgressReportDialog dialog;
  dialog.disableCancel();
  std::promise<void> shown;
  auto opened = shown.get_future();
  // Fires in the event loop that runs while the dialog is up, which lets the work go on.
  QTimer::singleShot(0, &dialog, [&] { shown.set_value(); });
  // The work waits until the dialog is up, then returns without finished or error.
  dialog.run([&] { opened.wait(); });
  EXPECT_FALSE(dialog.hasError());
  EXPECT_FALSE(dialog.isVisible());
}

// What the user sees of the "Waiting for process" box, from any object of the application. On
// the progress dialog's hide, it can hold the GUI thread until the work's thread has ended.
struct ProgressReportTestWaitingSpy : QObject {
  // Sits on the application object because the waiting box is made inside run, where the test has
  // no pointer to it.
  ProgressReportTestWaitingSpy() { QCoreApplication::instance()->installEventFilter(this); }
  ~ProgressReportTestWaitingSpy() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    // The cast gives null for other objects, so the box is tested first. The title tells this box
    // from other message boxes.
    if (box && event->type() == QEvent::Show && box->windowTitle() == "Waiting for process") {
      ++boxesShown;
      text = box->text();
      buttons = box->buttons().size();
      modal = box->isModal();
      // A promise takes one value, so one spy serves a run that shows this box once.
      boxShown.set_value();
    }
    // The hold is off unless the test has set workThread. The wait of zero seconds asks whether
    // the id is known without blocking.
    if (event->type() == QEvent::Hide && watched->inherits("QProgressDialog") && workThread.valid() &&
        workThread.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      // Linux lists each living thread of the process under this path. The entry disappears when
      // the thread has ended, which is later than the return of the work's function.
      const std::string task = "/proc/self/task/" + std::to_string(workThread.get());
      while (std::filesystem::exists(task)) std::this_thread::yield();
    }
    return false;
  }
  int boxesShown = 0;
  QString text;
  // Starts at -1 so that a box without buttons, counted as 0, differs from a box that was not
  // seen.
  int buttons = -1;
  bool modal = false;
  std::promise<void> boxShown;
  // Left empty by a test that does not want the hide to be held.
  std::shared_future<pid_t> workThread;
};

TEST(ProgressReportDialog, WorkStillRunningAfterItsEndShowsTheWaitingBoxUntilItReturns) {
  ProgressReportTestWaitingSpy spy;
  auto shown = spy.boxShown.get_future();
  ProgressReportDialog dialog;
  dialog.disableCancel();
  // The work reports its end, then stays until the user can see the box.
  dialog.run([&] {
    // The end is reported while the work is still running, so the dialog closes first. The work
    // then waits for the very box that its own delay brings up, and the box goes once it returns.
    dialog.getCallback().finished();
    shown.wait();
  });
  EXPECT_EQ(spy.boxesShown, 1);
  EXPECT_EQ(spy.text, "Waiting for process to return.");
  EXPECT_EQ(spy.buttons, 0);
  EXPECT_TRUE(spy.modal);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(ProgressReportDialog, WorkThatHasReturnedWhenItsDialogClosesShowsNoWaitingBox) {
  ProgressReportTestWaitingSpy spy;
  std::promise<pid_t> thread;
  // Handed over before the run, so the spy already knows what to wait for when the dialog hides.
  spy.workThread = thread.get_future().share();
  ProgressReportDialog dialog;
  dialog.disableCancel();
  std::promise<void> up;
  auto opened = up.get_future();
  QTimer::singleShot(0, &dialog, [&] { up.set_value(); });
  // The dialog is up before the work ends; its hide waits until the work's thread is gone.
  dialog.run([&] {
    opened.wait();
    // Published before finished, because finished leads to the hide, and the spy skips its wait if
    // the id is not there yet.
    thread.set_value(::gettid());
    dialog.getCallback().finished();
  });
  EXPECT_EQ(spy.boxesShown, 0);
  EXPECT_FALSE(dialog.hasError());
  EXPECT_FALSE(dialog.isVisible());
}

TEST(ProgressReportDialog, CannotBeClosedFromTheKeyboardOrTheTitleBar) {
  ProgressReportDialog dialog;
  EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
  dialog.show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key at once, so the dialog's state can be checked on the next line. A
  // plain QDialog would close on Escape.
  QCoreApplication::sendEvent(&dialog, &escape);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.wasCanceled());
  EXPECT_NE(dialog.findChild<QPushButton*>(), nullptr);
  dialog.disableCancel();
  // disableCancel takes the button away instead of greying it out, so a search for it finds none.
  EXPECT_EQ(dialog.findChild<QPushButton*>(), nullptr);
  dialog.hide();
}

TEST(ProgressReportWidget, ACancelConfirmedDuringTheRunEndsCanceled) {
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Yes);
  ProgressReportWidget panel;
  QtCallback& callback = panel.getCallback();
  // The run below blocks, so the click is queued first and arrives while the work is looping.
  QTimer::singleShot(0, &panel, [&] { panel.findChild<QToolButton*>("cancelButton")->click(); });
  panel.run([&] {
    while (!callback.isCancelled()) std::this_thread::yield();
  });
  EXPECT_TRUE(panel.wasCanceled());
  EXPECT_EQ(progressReportTestLabel(panel), "Canceled");
  auto* bar = panel.findChild<QProgressBar*>("progressBar");
  EXPECT_FALSE(bar->isEnabled());
  // A maximum of 1 ends the busy display, which a maximum of 0 would keep moving.
  EXPECT_EQ(bar->maximum(), 1);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Question");
  EXPECT_EQ(prompts.boxes()[0].text, "Do you really want to cancel?");
}

// What happened, in order, on the GUI thread and on the work's.
class ProgressReportTestEvents {
public:
  // Called from both threads, hence the lock; the order in the list is the order in which the lock
  // was taken.
  void add(const std::string& event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
  }
  std::vector<std::string> get() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller reads it without holding the lock.
    return events_;
  }

private:
  std::mutex mutex_;
  std::vector<std::string> events_;
};

struct CancelQuestionCase {
  const char* name;
  QMessageBox::StandardButton answer;
  bool cancelled;
};

// GoogleTest finds this by its name and argument type and prints the case by its name instead of
// its bytes.
void PrintTo(const CancelQuestionCase& c, std::ostream* out) { *out << c.name; }

class ProgressReportCancelQuestion : public testing::TestWithParam<CancelQuestionCase> {};

// The work stands at a gate until the question is open, then comes to its cancellation check:
// held there, it reports so from inside the wait; not held, it would pass it at once. Either
// way the question waits for the one or the other, so nothing depends on timing.
TEST_P(ProgressReportCancelQuestion, TheWorkWaitsAtItsNextCheckUntilTheQuestionIsAnswered) {
  const CancelQuestionCase& c = GetParam();
  tavri::test::ScriptedPrompts prompts;
  ProgressReportWidget panel;
  QtCallback& callback = panel.getCallback();
  ProgressReportTestEvents events;
  std::promise<void> gate;
  std::promise<void> atCheck;
  std::once_flag atCheckOnce;
  // Reached from inside the hold and again after the check. A promise can be set only once, so the
  // second call must do nothing.
  const auto reachCheck = [&] { std::call_once(atCheckOnce, [&] { atCheck.set_value(); }); };
  // The callback calls this when the work meets an open question. The function passed in does the
  // actual waiting, so the events before and after it frame the hold.
  callback.setHoldWait([&](const std::function<void()>& waitForRelease) {
    events.add("work waits");
    reachCheck();
    waitForRelease();
    events.add("work goes on");
  });
  // Runs while the question is open: it lets the work go, then waits until the work has reached
  // its check. Only then is the answer given.
  prompts.answer(c.answer, [&] {
    gate.set_value();
    atCheck.get_future().wait();
    events.add("answered");
  });
  bool cancelled = false;
  QTimer::singleShot(0, &panel, [&] { panel.findChild<QToolButton*>("cancelButton")->click(); });
  panel.run([&] {
    gate.get_future().wait();
    cancelled = callback.isCancelled();
    events.add("work past its check");
    reachCheck();
  });
  // A work that was not held would log "work past its check" before "answered", and "work waits"
  // would be missing.
  EXPECT_THAT(events.get(), ElementsAre("work waits", "answered", "work goes on", "work past its check"));
  EXPECT_EQ(cancelled, c.cancelled);
  EXPECT_EQ(panel.wasCanceled(), c.cancelled);
}

// With No the work goes on uncancelled, with Yes it sees the flag; the order of events is the same
// in both.
INSTANTIATE_TEST_SUITE_P(ProgressReportWidget, ProgressReportCancelQuestion,
                         testing::Values(CancelQuestionCase{"no", QMessageBox::No, false},
                                         CancelQuestionCase{"yes", QMessageBox::Yes, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressReportWidget, CancelSetsTheFlagOfEveryConnectedCallback) {
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Yes);
  ProgressReportWidget panel;
  QtCallback taskCallback;
  // A callback made outside the panel is joined to it, so one press of its button reaches that
  // work too.
  panel.connectCallback(&taskCallback);
  panel.findChild<QToolButton*>("cancelButton")->click();
  EXPECT_TRUE(taskCallback.isCancelled());
  // No run is active here, so the label stays at the intermediate text and does not move on to
  // "Canceled".
  EXPECT_EQ(progressReportTestLabel(panel), "Please wait, canceling...");
}

TEST(ProgressReportWidget, FinishedUntilTheNextProgressReport) {
  ProgressReportWidget panel;
  panel.onStatusChanged(0, 1, "a");
  EXPECT_TRUE(panel.getTaskbarProgress().isVisible());
  panel.onFinishedWork();
  EXPECT_TRUE(panel.isFinished());
  EXPECT_EQ(progressReportTestLabel(panel), "Successfully finished");
  EXPECT_FALSE(panel.getTaskbarProgress().isVisible());
  // Further progress takes back the finished state, so a panel can serve several works in a row.
  panel.onProgressChanged(10);
  EXPECT_FALSE(panel.isFinished());
  // A warning is kept in the messages until reset clears them.
  panel.onWarningOccured("careful");
  EXPECT_THAT(panel.getMessages(), ElementsAre("careful"));
  panel.reset();
  EXPECT_TRUE(panel.getMessages().isEmpty());
}

}  // namespace

namespace {

// Where a person looks: the dialog's bar fills to the value shown, under the step line.
TEST(ProgressReportDialog, DrawsTheStepLineAndABarFilledToItsValue) {
  ProgressReportDialog dialog;
  dialog.onStatusChanged(0, 4, "Loading");
  dialog.onProgressChanged(50);
  dialog.show();
  // Lets the shown dialog be laid out, so that the bar's geometry read below is the one in the
  // picture.
  QCoreApplication::processEvents();
  const QImage picture = dialog.grab().toImage();
  if (const char* folder = std::getenv("TAVRI_SCREENSHOTS")) {
    picture.save(QString(folder) + "/ProgressReportDialog.png");
  }
  auto* bar = dialog.findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  const QRect area = bar->geometry();
  // The style draws the filled part as a blue gradient, the rest light: count the blue pixels
  // along a row just above the percentage text.
  int filled = 0;
  const int y = area.top() + area.height() / 4;
  for (int x = area.left(); x <= area.right(); ++x) {
    const QColor pixel = picture.pixelColor(x, y);
    // White and grey have about equal red and blue, so a clear surplus of blue marks the filled
    // part.
    if (pixel.blue() - pixel.red() > 60) ++filled;
  }
  // At 50 % about half the row should be blue. The limits of a quarter and three quarters leave
  // room for the style's margins but rule out an empty or a full bar.
  EXPECT_GT(filled, area.width() / 4);
  EXPECT_LT(filled, area.width() * 3 / 4);
  EXPECT_EQ(dialog.labelText(), "Step 1 / 5: Loading");
  dialog.hide();
}

}  // namespace

// Task notifications over the main window with its views, met where the X server puts them:
// a click lands on whatever the screen shows at that point.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/notificationcenter/NotificationCenter.h"
#include "Common/notificationcenter/NotificationWidget.h"
#include "Common/tasks/Task.h"
#include "Common/tasks/TaskProcessor.h"
#include "src/Model/TavriLabModel.h"
#include "src/TavriLab.h"
#include "src/ViewManager/ViewManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/HeldSingleShots.h"
#include "tests/support/gui/ScreenReadBack.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

// Opens a project in a real main window, lets three tasks finish so that their boxes stand over
// the views, and then clicks at screen points to see which widget takes the press. Clicks are
// resolved through QApplication::widgetAt, so a box lying over the target receives the click in
// its place and the test notices. The set-up depends on its order: the window is exposed, the
// project opened, and only then are the tasks run and the boxes' timers stopped. The number of
// finished boxes counted at that point is the reference for both tests.
class NotificationsOnScreenQuickTask : public Task {
public:
  explicit NotificationsOnScreenQuickTask(const QString& name) { setName(name); }
  void run() override {}
};

// Box and bar may belong to different windows, so their rectangles can be compared only in screen
// coordinates. A widget of 80 x 20 whose corner stands at (300, 200) on the screen gives columns
// 300 to 379 and rows 200 to 219.
QRect notificationsOnScreenGlobal(const QWidget& widget) {
  return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

// Clicks what the screen shows at the widget's point, as a user's click does.
void notificationsOnScreenClickAt(const QWidget& widget, const QPoint& local) {
  const QPoint global = widget.mapToGlobal(local);
  QWidget* shown = QApplication::widgetAt(global);
  // There is no widget where the point lies outside the application's windows. The assertion
  // leaves only this helper; the calling test goes on with the failure recorded.
  ASSERT_NE(shown, nullptr);
  // The widget found may not be the one asked for, so the point is converted again into its own
  // coordinates.
  QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, shown->mapFromGlobal(global));
}

class TavriLabNotificationsOnScreen : public testing::Test {
protected:
  void SetUp() override {
    // Skipping here leaves out the test body, but TearDown still runs, with window_ empty.
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the X server stacks the windows";
    QCoreApplication::setOrganizationName("Tavri");
    QCoreApplication::setApplicationName("Tavri Lab 2017r");
    // The default QSettings object is addressed by the two names set above, so clearing has to
    // come after them.
    QSettings().clear();
    TaskProcessor::instance().startThread();
    window_ = std::make_unique<TavriLab>(&model_, false);
    window_->setSingleShotTimer(timer_.timer());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // A failed assertion in this helper or in the last one ends the helper, not SetUp; the
    // recorded fatal failure still keeps the test body from running.
    openThroughTheFileMenu();
    tabs_ = window_->findChild<ViewManager*>()->findChild<QTabWidget*>("mainViewTabs");
    ASSERT_NE(tabs_, nullptr);
    raiseThreeFinishedTasks();
  }
  void TearDown() override {
    // The window holds a pointer to the model, so it is destroyed while the model still lives.
    window_.reset();
    TaskProcessor::instance().startThread();
  }

  void openThroughTheFileMenu() {
    const std::string file = folder_.file("p.tvl");
    // The storage is held by a temporary, so this handle is given up at the end of the statement,
    // before the window opens the same file.
    tavri::test::buildProject(file, {100, 200, 300}, {{1, 2, 3}, {3, 4, 5}, {5, 6, 7}})->flush();
    tavri::test::ScriptedPrompts prompts;
    // The answer must be registered before the menu entry is clicked, because that click is what
    // brings up the file dialog.
    prompts.answerDialog<QFileDialog>([file](QFileDialog& dialog) { tavri::test::answerFileDialog(dialog, QString::fromStdString(file)); });
    QMenuBar* bar = window_->menuBar();
    auto* menu = window_->findChild<QMenu*>("menuFile");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(window_->findChild<QAction*>("actionOpen")).center());
    waitForIdleWorker();
    ASSERT_NE(model_.getStorage(), nullptr);
  }

  static void waitForIdleWorker() {
    const auto& processor = TaskProcessor::instance();
    // Both conditions are needed: the queue is already empty while the last task is still running.
    ASSERT_TRUE(tavri::test::screenReached(
        [&] { return processor.getQueuedTaskCount() == 0 && !processor.hasCurrentTask(); }));
    // Events queued for this thread by then are handled before the caller looks at the widgets.
    QCoreApplication::processEvents();
  }

  // As tasks raise them: each finished one leaves its box with "Show Task".
  void raiseThreeFinishedTasks() {
    for (const char* name : {"One", "Two", "Three"}) {
      TaskProcessor::instance().schedule(std::make_shared<NotificationsOnScreenQuickTask>(name));
    }
    waitForIdleWorker();
    // The opening's mean spectrum leaves its own.
    ASSERT_TRUE(tavri::test::screenReached([&] { return finishedBoxes().size() >= 3; })) << [&] {
      // This list of boxes is put together only when the wait has failed, since the streamed
      // message belongs to the assertion's failing branch.
      std::string shown;
      for (auto* box : area()->getNotifications()) {
        shown += box->findChild<QLabel*>("textLabel")->text().toStdString() + (box->isVisible() ? " shown; " : " hidden; ");
      }
      return shown;
    }();
    // However slow the machine, the boxes stay for the test.
    for (auto* timer : area()->findChildren<QTimer*>()) timer->stop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(area()));
    // The count may exceed three, as the opening can leave a finished box too. With four boxes
    // here, the tests expect four until one is closed, and then three.
    shown_ = finishedBoxes().size();
  }

  NotificationCenter* area() const { return window_->findChild<NotificationCenter*>(); }

  std::vector<NotificationWidget*> finishedBoxes() const {
    std::vector<NotificationWidget*> boxes;
    for (auto* box : area()->getNotifications()) {
      // Hidden boxes stay in the area's list, so visibility is checked as well as the text.
      if (box->isVisible() && box->findChild<QLabel*>("textLabel")->text().endsWith(" finished")) boxes.push_back(box);
    }
    return boxes;
  }

  // Every box lies clear of every tab bar and tool bar of the window.
  void expectBoxesClearOfBars(const std::string& when) {
    std::vector<QWidget*> bars;
    for (auto* bar : window_->findChildren<QTabBar*>()) bars.push_back(bar);
    for (auto* bar : window_->findChildren<QToolBar*>()) bars.push_back(bar);
    for (auto* box : area()->getNotifications()) {
      if (!box->isVisible()) continue;
      for (auto* bar : bars) {
        if (!bar->isVisible()) continue;
        // Rectangles that merely touch do not intersect: a box over rows 100 to 149 passes above a
        // bar that starts at row 150, and fails if the bar starts at 149.
        EXPECT_FALSE(notificationsOnScreenGlobal(*box).intersects(notificationsOnScreenGlobal(*bar)))
            << when << ": box " << box->findChild<QLabel*>("textLabel")->text().toStdString() << " over "
            << bar->metaObject()->className() << " " << bar->objectName().toStdString() << " of "
            << bar->parentWidget()->metaObject()->className();
      }
    }
  }

  int tabIndex(const QString& title) const {
    for (int tab = 0; tab < tabs_->count(); ++tab) {
      // A tab's text writes a literal ampersand as two, so "Scores && Loadings Plot" has to be
      // reduced before it equals the plain title.
      if (tabs_->tabText(tab).replace("&&", "&") == title) return tab;
    }
    return -1;
  }

  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  tavri::test::HeldSingleShots timer_;
  // Declared after the model and the timer it is given, so it is destroyed before them even
  // without TearDown.
  std::unique_ptr<TavriLab> window_;
  QTabWidget* tabs_ = nullptr;
  std::size_t shown_ = 0;
};

TEST_F(TavriLabNotificationsOnScreen, EveryViewTabTakesItsClickWhileTheBoxesShow) {
  expectBoxesClearOfBars("after the tasks");
  QTabBar* bar = tabs_->tabBar();
  for (const QString title : {"m/z Correlation Plot", "Scores & Loadings Plot", "ROC Plot", "Stack View"}) {
    SCOPED_TRACE(title.toStdString());
    const int tab = tabIndex(title);
    ASSERT_GE(tab, 0);
    // A tab beyond the bar's end is brought in with the bar's arrows, as a user does.
    const auto hidden = [&] {
      // The centre is computed on each call because scrolling moves the tabs. In a bar 400 wide, a
      // centre at 430 is outside, and one at 390 counts as hidden too if an arrow button covers
      // it.
      const QPoint centre = bar->tabRect(tab).center();
      return !bar->rect().contains(centre) || bar->childAt(centre) != nullptr;
    };
    auto* left = bar->findChild<QAbstractButton*>("ScrollLeftButton");
    auto* right = bar->findChild<QAbstractButton*>("ScrollRightButton");
    // The number of tabs bounds the clicks, so a bar that does not scroll ends in the assertion
    // below instead of an endless loop.
    for (int step = 0; step < tabs_->count() && hidden(); ++step) {
      QAbstractButton* arrow = bar->tabRect(tab).center().x() < bar->width() / 2 ? left : right;
      ASSERT_TRUE(arrow && arrow->isVisible() && arrow->isEnabled());
      notificationsOnScreenClickAt(*arrow, arrow->rect().center());
    }
    ASSERT_FALSE(hidden());
    notificationsOnScreenClickAt(*bar, bar->tabRect(tab).center());
    EXPECT_EQ(tabs_->currentIndex(), tab);
    // The new page's tool bar may stand higher or lower: the boxes follow once it is laid out.
    QCoreApplication::processEvents();
    // Handling the first round may queue further events, such as a move after a new layout; this
    // round takes those.
    QCoreApplication::processEvents();
    expectBoxesClearOfBars("on " + title.toStdString());
    EXPECT_EQ(finishedBoxes().size(), shown_);
  }
}

// Records which widgets a mouse press reached.
class NotificationsOnScreenPresses : public QObject {
public:
  // A filter on the application object sees an event before its receiver does. QObject's
  // destructor removes it again.
  NotificationsOnScreenPresses() { qApp->installEventFilter(this); }
  // Guarded pointers become null if a click destroys its widget before the list is read.
  std::vector<QPointer<QWidget>> reached;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Other objects, such as native window objects, can receive presses too; the type check is
    // what makes the cast below valid.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
      reached.emplace_back(static_cast<QWidget*>(watched));
    }
    // Returning false lets the press travel on, so that recording does not alter the outcome.
    return false;
  }
};

TEST_F(TavriLabNotificationsOnScreen, AClickOnABoxOutsideItsButtonsReachesTheWindowBeneath) {
  NotificationWidget* box = finishedBoxes().front();
  auto* label = box->findChild<QLabel*>("textLabel");
  ASSERT_TRUE(label->isVisible() && label->width() > 0);
  const QPoint onText = label->rect().center();
  ASSERT_EQ(QApplication::widgetAt(label->mapToGlobal(onText)), label) << "the box shows there";

  NotificationsOnScreenPresses presses;
  notificationsOnScreenClickAt(*label, onText);
  bool reachedTheWindow = false;
  for (const auto& widget : presses.reached) {
    // One press may be listed for several widgets, as an ignored press passes on to the parent. A
    // single one whose top-level window is the main window is enough.
    if (widget && widget->window() == window_.get()) reachedTheWindow = true;
  }
  EXPECT_TRUE(reachedTheWindow) << "the press stayed on the box";
  EXPECT_EQ(finishedBoxes().size(), shown_) << "the box stays";

  // Its own buttons keep their clicks: the close button closes it.
  auto* close = box->findChild<QAbstractButton*>("closeButton");
  ASSERT_TRUE(close->isVisible() && close->width() > 0);
  notificationsOnScreenClickAt(*close, close->rect().center());
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(finishedBoxes().size(), shown_ - 1);
}

}  // namespace

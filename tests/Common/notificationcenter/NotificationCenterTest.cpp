#include "Common/notificationcenter/NotificationCenter.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QAnimationDriver>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Common/notificationcenter/NotificationWidget.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "tests/support/gui/ScreenReadBack.h"

namespace {

const QColor NotificationCenterTestWindowColour(40, 160, 60);
const QColor NotificationCenterTestBoxColour("#ecf9fc");
const QColor NotificationCenterTestWarningColour("#fcaeb5");

bool notificationCenterTestNear(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

// Jumps the boxes' fade-in to its end.
void notificationCenterTestFinishFades(QWidget* area) {
  for (auto* animation : area->findChildren<QAbstractAnimation*>()) animation->setCurrentTime(animation->totalDuration());
}

// Holds the clock of every animation at its start, however long the screen takes to show the
// boxes: a box that fades is caught half drawn.
class NotificationCenterTestHeldAnimations : public QAnimationDriver {
public:
  NotificationCenterTestHeldAnimations() { install(); }
  ~NotificationCenterTestHeldAnimations() override { uninstall(); }
  qint64 elapsed() const override { return 0; }
};

// A green window with the notification area over its top edge, as the main window has it; no
// compositing window manager runs on the test's X server.
class NotificationCenterOnScreen : public testing::Test {
protected:
  void SetUp() override {
    window_.setAutoFillBackground(true);
    QPalette palette = window_.palette();
    palette.setColor(QPalette::Window, NotificationCenterTestWindowColour);
    window_.setPalette(palette);
    // The area is a quarter of the window's height: room for a stack of three boxes.
    window_.setGeometry(1000, 240, 880, 800);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    center_ = new NotificationCenter(&window_);
    manager_.registerCenter(center_);
    center_->setParentWindow(&window_);
  }

  QRect onScreen(const QWidget& widget) const { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

  // The first pixel of the box's inside, over its whole height in a column clear of its text and
  // buttons, that is not its colour; none: an empty text.
  static std::string offColour(const QImage& screen, const QPoint& origin, const QRect& box, const QColor& colour) {
    const int x = box.left() + box.width() * 6 / 10;
    for (int y = box.top() + 3; y <= box.bottom() - 3; ++y) {
      const QColor shown = screen.pixelColor(QPoint(x, y) - origin);
      if (!notificationCenterTestNear(shown, colour)) {
        return shown.name().toStdString() + " at row " + std::to_string(y - box.top()) + " of " +
               std::to_string(box.height());
      }
    }
    return "";
  }

  QWidget window_;
  NotificationManager manager_;
  NotificationCenter* center_ = nullptr;
};

TEST_F(NotificationCenterOnScreen, ShowsItsBoxesAndNothingElseOverTheWindowBeneath) {
  manager_.postInfo("Task 'Segmentation' finished", 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(center_));
  notificationCenterTestFinishFades(center_);
  NotificationWidget* box = center_->getNotifications().first();
  ASSERT_TRUE(box->isVisible() && box->width() > 0 && box->height() > 0);

  // The area covers a quarter of the window's height at its top edge; its box only the top.
  const QRect area = onScreen(*center_);
  const QRect boxOnScreen = onScreen(*box);
  ASSERT_GT(area.height(), boxOnScreen.height() + 40);
  const QPoint insideBox = boxOnScreen.topLeft() + QPoint(boxOnScreen.width() / 2, 4);
  const QPoint belowBox(area.center().x(), area.bottom() - 5);
  const QPoint besideBox(area.left() + 2, area.bottom() - 2);
  QImage screen;
  const auto shown = [&](const QPoint& point) { return screen.pixelColor(point - area.topLeft()); };
  EXPECT_TRUE(tavri::test::screenReached([&] {
    screen = tavri::test::screenPixels(area);
    return notificationCenterTestNear(shown(insideBox), NotificationCenterTestBoxColour) &&
           notificationCenterTestNear(shown(belowBox), NotificationCenterTestWindowColour) &&
           notificationCenterTestNear(shown(besideBox), NotificationCenterTestWindowColour);
  })) << "box " << shown(insideBox).name().toStdString() << ", beneath it " << shown(belowBox).name().toStdString()
      << " and " << shown(besideBox).name().toStdString() << " where the window's colour should show";
  QDir().mkpath(QStringLiteral(TAVRI_NOTIFICATION_TEST_OUTPUT_DIR));
  screen.save(QStringLiteral(TAVRI_NOTIFICATION_TEST_OUTPUT_DIR "/NotificationCenter-on-screen.png"));

  // A box the user closes leaves nothing on screen either.
  QTest::mouseClick(box->findChild<QWidget*>("closeButton"), Qt::LeftButton);
  EXPECT_TRUE(tavri::test::screenReached([&] {
    screen = tavri::test::screenPixels(area);
    return notificationCenterTestNear(shown(insideBox), NotificationCenterTestWindowColour);
  })) << "the window beneath shows where the box was";
}

// Without a compositing manager the X server cannot blend a fading box with what lies beneath:
// it would show the box black.
TEST_F(NotificationCenterOnScreen, EveryBoxShowsInItsColourFromTheMomentItAppears) {
  NotificationCenterTestHeldAnimations heldAnimations;
  // As the task list posts them: a failed task, a finished one with its action, a scheduled one;
  // they stay until removed, so that no time-out starts another animation meanwhile.
  QAction showTask("Show Task");
  manager_.postWarningWithAction("Task 'ROC' had an error", &showTask, 0);
  manager_.postMessage("Task 'Segmentation' finished", &showTask, 0, "#ecf9fc");
  manager_.postInfo("Task 'Find Peaks' scheduled", 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(center_));
  const auto boxes = center_->getNotifications();
  ASSERT_EQ(boxes.size(), 3);
  for (auto* box : boxes) ASSERT_TRUE(box->isVisible() && box->width() > 0 && box->height() > 0);

  const QRect area = onScreen(*center_);
  // Newest on top: the warning is the lowest box, well below the area's top 100 pixels.
  const QRect lowest = onScreen(*boxes.first());
  ASSERT_GT(lowest.bottom(), area.top() + 100);
  const QColor colours[] = {NotificationCenterTestWarningColour, NotificationCenterTestBoxColour,
                            NotificationCenterTestBoxColour};
  QImage screen;
  std::string off;
  EXPECT_TRUE(tavri::test::screenReached([&] {
    screen = tavri::test::screenPixels(area);
    off.clear();
    for (int k = 0; k < boxes.size() && off.empty(); ++k) {
      off = offColour(screen, area.topLeft(), onScreen(*boxes[k]), colours[k]);
      if (!off.empty()) off = boxes[k]->findChild<QLabel*>("textLabel")->text().toStdString() + ": " + off;
    }
    return off.empty();
  })) << off;
  QDir().mkpath(QStringLiteral(TAVRI_NOTIFICATION_TEST_OUTPUT_DIR));
  screen.save(QStringLiteral(TAVRI_NOTIFICATION_TEST_OUTPUT_DIR "/NotificationCenter-boxes-appear.png"));
}

TEST_F(NotificationCenterOnScreen, ABoxWhoseTimeIsUpLeavesTheScreenAtOnce) {
  NotificationCenterTestHeldAnimations heldAnimations;
  manager_.postInfo("Task 'Find Peaks' started", 6);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(center_));
  QPointer<NotificationWidget> box = center_->getNotifications().first();
  const QRect area = onScreen(*center_);
  const QRect boxOnScreen = onScreen(*box);
  QImage screen;
  ASSERT_TRUE(tavri::test::screenReached([&] {
    screen = tavri::test::screenPixels(area);
    return offColour(screen, area.topLeft(), boxOnScreen, NotificationCenterTestBoxColour).empty();
  }));

  // Its six seconds are up now.
  auto* displayTime = box->findChild<QTimer*>();
  ASSERT_NE(displayTime, nullptr);
  displayTime->start(0);
  EXPECT_TRUE(tavri::test::screenReached([&] {
    screen = tavri::test::screenPixels(area);
    return !box && offColour(screen, area.topLeft(), boxOnScreen, NotificationCenterTestWindowColour).empty();
  })) << (box ? "the box is still there" : "the window beneath does not show where the box was");
}

}  // namespace

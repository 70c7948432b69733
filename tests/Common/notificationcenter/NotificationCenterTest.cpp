#include "Common/notificationcenter/NotificationCenter.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

#include "Common/notificationcenter/NotificationWidget.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "tests/support/gui/ScreenReadBack.h"

namespace {

const QColor NotificationCenterTestWindowColour(40, 160, 60);
const QColor NotificationCenterTestBoxColour("#ecf9fc");

bool notificationCenterTestNear(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

// Jumps the boxes' fade-in to its end.
void notificationCenterTestFinishFades(QWidget* area) {
  for (auto* animation : area->findChildren<QAbstractAnimation*>()) animation->setCurrentTime(animation->totalDuration());
}

TEST(NotificationCenterOnScreen, ShowsItsBoxesAndNothingElseOverTheWindowBeneath) {
  QWidget window;
  window.setAutoFillBackground(true);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, NotificationCenterTestWindowColour);
  window.setPalette(palette);
  // In a corner of the screen that the other tests' windows, on the same X server, seldom take.
  window.setGeometry(1000, 480, 880, 560);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  NotificationManager manager;
  auto* center = new NotificationCenter(&window);
  manager.registerCenter(center);
  center->setParentWindow(&window);
  manager.postInfo("Task 'Segmentation' finished", 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(center));
  notificationCenterTestFinishFades(center);
  NotificationWidget* box = center->getNotifications().first();
  ASSERT_TRUE(box->isVisible() && box->width() > 0 && box->height() > 0);

  // The area covers a quarter of the window's height at its top edge; its box only the top.
  const QRect area(center->mapToGlobal(QPoint(0, 0)), center->size());
  const QRect boxOnScreen(box->mapToGlobal(QPoint(0, 0)), box->size());
  ASSERT_GT(area.height(), boxOnScreen.height() + 40);
  const QPoint insideBox = boxOnScreen.topLeft() + QPoint(boxOnScreen.width() / 2, 4);
  const QPoint belowBox(area.center().x(), area.bottom() - 5);
  const QPoint besideBox(area.left() + 2, area.bottom() - 2);
  // Read until the box shows; a window of another test may lie on top for a while.
  QImage screen;
  const auto shown = [&](const QPoint& point) { return screen.pixelColor(point - area.topLeft()); };
  EXPECT_TRUE(tavri::test::screenReached([&] {
    window.raise();
    center->raise();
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
    window.raise();
    screen = tavri::test::screenPixels(area);
    return notificationCenterTestNear(shown(insideBox), NotificationCenterTestWindowColour);
  })) << "the window beneath shows where the box was";
}

}  // namespace

/*
 * Checks how a posted message reaches the registered areas, how one id ties its boxes together,
 * and how boxes and areas go away. Messages are posted through a manager and the boxes' label
 * texts are read back from the areas. Boxes that go by deleteLater leave only when the deferred
 * deletes are delivered, so the tests do that before they look. The last test needs no manager and
 * checks where an area sits on its window.
 */
#include "Common/notificationmanager/NotificationManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "Common/notificationcenter/NotificationCenter.h"
#include "Common/notificationcenter/NotificationWidget.h"
#include "tests/support/LogCapture.h"

namespace {

// Deleted widgets go through deleteLater: let the event loop take them.
void notificationTestDeliverDeletes() {
  // A null receiver stands for all objects. The event type has to be named, because
  // processEvents() called outside a running event loop leaves deferred deletes pending.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList notificationTestTexts(const NotificationCenter& center) {
  QStringList texts;
  for (auto* widget : center.getNotifications()) texts << widget->findChild<QLabel*>("textLabel")->text();
  return texts;
}

// A manager of its own with two areas over one window.
struct TwoAreas {
  NotificationManager manager;
  QWidget window;
  // The window owns both areas. Members are destroyed in reverse order, so the window and its
  // areas go before the manager does.
  NotificationCenter* first = new NotificationCenter(&window);
  NotificationCenter* second = new NotificationCenter(&window);
  TwoAreas() {
    manager.registerCenter(first);
    manager.registerCenter(second);
  }
};

TEST(NotificationManager, OnePostGoesToEveryAreaUnderOneId) {
  TwoAreas areas;
  // The names are bound by reference to the members in the order of their declaration, so that
  // order must match this list.
  auto& [manager, window, first, second] = areas;

  EXPECT_EQ(manager.postInfo("one", 0), 0u);
  const std::size_t id = manager.postInfo("two", 0);
  // The first post made two boxes but used one id: ids count posts, not boxes.
  EXPECT_EQ(id, 1u);
  EXPECT_EQ(notificationTestTexts(*first), (QStringList{"one", "two"}));
  EXPECT_EQ(notificationTestTexts(*second), (QStringList{"one", "two"}));
  EXPECT_TRUE(first->isVisible());

  // No deferred deletes are delivered before the check, so removal has to take the box off each
  // area's list at once.
  manager.removeMessage(id);
  EXPECT_EQ(notificationTestTexts(*first), QStringList{"one"});
  EXPECT_EQ(notificationTestTexts(*second), QStringList{"one"});
  manager.removeMessage(id);  // gone already: nothing happens
  manager.removeMessage(99);
  EXPECT_EQ(manager.postInfo("three", 0), 2u) << "ids are never reused";
}

TEST(NotificationManager, AMessageGoneInOneAreaStaysInTheOther) {
  TwoAreas areas;
  auto& [manager, window, first, second] = areas;
  const std::size_t id = manager.postInfo("timed", 5);

  // As its own time-out does in the end.
  first->getNotifications().first()->deleteLater();
  // Until this runs the box still exists, because deleteLater only queues its deletion.
  notificationTestDeliverDeletes();
  EXPECT_TRUE(first->getNotifications().isEmpty());
  EXPECT_FALSE(first->isVisible()) << "an empty area hides";
  EXPECT_EQ(notificationTestTexts(*second), QStringList{"timed"});
  // The first area has no box under this id any more; the removal must still reach the second.
  manager.removeMessage(id);
  EXPECT_TRUE(second->getNotifications().isEmpty());
}

TEST(NotificationManager, SwitchedOffItClearsEveryAreaAndPostsNothing) {
  NotificationManager manager;
  QWidget window;
  auto* center = new NotificationCenter(&window);
  manager.registerCenter(center);
  manager.postInfo("shown", 0);
  manager.setDisabled(true);
  EXPECT_TRUE(center->getNotifications().isEmpty());
  // 0 comes back although "shown" already had that id, so here it does not stand for a new
  // message.
  EXPECT_EQ(manager.postInfo("hidden", 0), 0u);
  EXPECT_TRUE(center->getNotifications().isEmpty());
}

TEST(NotificationManager, WarningsAreLoggedAndAnActionRemovesTheirBoxes) {
  TwoAreas areas;
  auto& [manager, window, first, second] = areas;
  // Has to exist before the post, or the warning's line would not be captured.
  tavri::test::LogCapture log;
  QAction action("Open");
  manager.postWarningWithAction("Disk almost full", &action, 0);
  EXPECT_THAT(log.lines(), testing::ElementsAre("[NotificationManager] [warning]: Disk almost full"));

  // One trigger has to clear the boxes of both areas, not just one.
  action.trigger();
  notificationTestDeliverDeletes();
  EXPECT_TRUE(first->getNotifications().isEmpty());
  EXPECT_TRUE(second->getNotifications().isEmpty());
}

TEST(NotificationManager, AnAreaGoneWithItsWindowIsForgotten) {
  NotificationManager manager;
  auto window = std::make_unique<QWidget>();
  auto* center = new NotificationCenter(window.get());
  manager.registerCenter(center);
  // This takes id 0, so the later post must return 1 even with no area left to show it.
  manager.postInfo("a", 0);
  window.reset();
  // Posting after the area is gone reaches no dangling area.
  EXPECT_EQ(manager.postInfo("b", 0), 1u);
}

TEST(NotificationCenter, SitsCentredOnTheTopEdgeOfItsWindow) {
  QMainWindow window;
  window.setGeometry(100, 50, 1200, 800);
  window.show();
  auto* center = new NotificationCenter(&window);
  center->setParentWindow(&window);
  const QRect frame = window.windowHandle()->geometry();
  // The sizes below are worked out from 1200 × 800, so the test stops here if the window got
  // another size.
  ASSERT_EQ(frame.size(), QSize(1200, 800));
  // Half of 1200 by a quarter of 800; centred, the left edge is (1200 − 600) / 2 = 300 in from the
  // window's.
  EXPECT_EQ(center->size(), QSize(600, 200));
  EXPECT_EQ(center->pos(), QPoint(frame.left() + 300, frame.top()));
  EXPECT_EQ(frame.topLeft(), QPoint(100, 50));
}

}  // namespace

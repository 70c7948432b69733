/*
 * Produces pairs of clicks whose spacing is set by event timestamps instead of real waiting. The
 * plain double-click is left to QTest; the other cases compute two press times from the
 * application's double-click interval and send each click through clickAt(). They start from
 * QTest's last mouse timestamp and move it forward afterwards, which keeps clicks made before and
 * after from pairing with these.
 */
#include "tests/support/gui/DoubleClicks.h"

#include <QApplication>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace tavri::test {

namespace {

// At a place of the screen, as the pointer stays there: the window may have moved since.
void clickAt(QWindow* window, const QPoint& global, int pressTime) {
  const QPoint at = window->mapFromGlobal(global);
  qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier,
                      pressTime);
  qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier,
                      pressTime + 1);
  // Lets the effects of this click, such as a moved window, happen before the next one is mapped.
  QApplication::processEvents();
}

}  // namespace

void clickTwice(QWidget& widget, TwoClicks how) { clickTwice(widget, how, widget.rect().center()); }

void clickTwice(QWidget& widget, TwoClicks how, const QPoint& point) {
  QWidget* top = widget.window();
  QWindow* window = top->windowHandle();
  const QPoint at = widget.mapTo(top, point);
  if (how == TwoClicks::DoubleClick) {
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
    return;
  }
  const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
  // Far enough from any earlier press that the first click is a click of its own.
  const int first = QTest::lastMouseTimestamp + 2 * interval;
  // With an interval of 400 the second press comes 401 ms after the first when apart, otherwise
  // 200 ms.
  const int second = first + (how == TwoClicks::TwoClicksApart ? interval + 1 : interval / 2);
  const QPoint global = window->mapToGlobal(at);
  clickAt(window, global, first);
  clickAt(window, global, second);
  QTest::lastMouseTimestamp = second + 2 * interval;
}

void clickQuickly(QWindow* window, const QPoint& first, const QPoint& second) {
  const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
  const int time = QTest::lastMouseTimestamp + 2 * interval;  // no double-click with any earlier click
  clickAt(window, window->mapToGlobal(first), time);
  clickAt(window, window->mapToGlobal(second), time + interval / 2);
  // Two and a half intervals past the second press, so a later QTest click starts afresh.
  QTest::lastMouseTimestamp = time + 3 * interval;
}

const char* twoClicksName(TwoClicks how) {
  switch (how) {
    case TwoClicks::DoubleClick:
      return "DoubleClick";
    case TwoClicks::PressReleaseTwiceWithinTheInterval:
      return "PressReleaseTwiceWithinTheInterval";
    case TwoClicks::TwoClicksApart:
      return "TwoClicksApart";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

}  // namespace tavri::test

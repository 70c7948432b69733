#pragma once

class QPoint;
class QWidget;
class QWindow;

namespace tavri::test {

/// How a user's two clicks at one place reach the program: through the widget's window, as the
/// window system delivers them, at the widget's middle. The times are the events' own, set
/// against the application's double-click interval; the test never waits for the clock.
enum class TwoClicks {
  /// QTest's double-click: press, release, press, release one millisecond apart each.
  DoubleClick,
  /// A press and release, then another half the double-click interval later.
  PressReleaseTwiceWithinTheInterval,
  /// The second press later than the interval: two clicks, no double-click.
  TwoClicksApart,
};

/// Clicks the widget twice as described; later QTest clicks are not taken for a double-click
/// with these.
void clickTwice(QWidget& widget, TwoClicks how);
/// The same at the point `at` of the widget.
void clickTwice(QWidget& widget, TwoClicks how, const QPoint& at);

/// Two clicks half the double-click interval apart, the first at `first` and the second at
/// `second` of the window (its own coordinates): the toolkit takes them for a double-click when
/// they lie close enough. Later QTest clicks are not taken for a double-click with these.
void clickQuickly(QWindow* window, const QPoint& first, const QPoint& second);

/// The case's name in a test's name.
const char* twoClicksName(TwoClicks how);

}  // namespace tavri::test

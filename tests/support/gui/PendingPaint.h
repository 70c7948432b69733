#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QTest>

namespace tavri::test {

/// A shown window with a repaint and a queued call pending: tells whether a step of the program
/// ran the queued calls and whether it drew the window.
class PendingPaint : public QObject {
public:
  PendingPaint() : window_("before") {
    window_.show();
    QTest::qWaitFor([this] { return window_.isVisible(); });
    QCoreApplication::processEvents();
    window_.installEventFilter(this);
    window_.setText("after");
    QMetaObject::invokeMethod(&window_, [this] { queuedRan_ = true; }, Qt::QueuedConnection);
  }
  bool shown() const { return window_.isVisible(); }
  bool queuedRan() const { return queuedRan_; }
  int paints() const { return paints_; }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints_;
    return false;
  }

private:
  QLabel window_;
  bool queuedRan_ = false;
  int paints_ = 0;
};

}  // namespace tavri::test

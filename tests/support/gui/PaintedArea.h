/*
 * Gathers the union of the regions a widget is asked to repaint, by sitting on it as an event
 * filter from construction to destruction.
 */
#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace tavri::test {

/// The area of every paint event a widget receives while this lives.
class PaintedArea : public QObject {
public:
  explicit PaintedArea(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
  // Calls into the widget, so the widget has to outlive this object.
  ~PaintedArea() override { widget_->removeEventFilter(this); }
  PaintedArea(const PaintedArea&) = delete;
  PaintedArea& operator=(const PaintedArea&) = delete;

  const QRegion& area() const { return area_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Paint) area_ += static_cast<QPaintEvent*>(event)->region();
    // False passes the event on, so the widget still paints itself.
    return false;
  }

private:
  QWidget* widget_;
  QRegion area_;
};

}  // namespace tavri::test

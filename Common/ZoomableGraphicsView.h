#pragma once

#include <QGraphicsView>

/// A graphics view that fits its scene whenever it is shown and zooms with the wheel about the
/// point under the mouse; the wheel never scrolls it.
class ZoomableGraphicsView : public QGraphicsView {
  Q_OBJECT
public:
  explicit ZoomableGraphicsView(QWidget* parent = nullptr);

protected:
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

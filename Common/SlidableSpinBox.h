#pragma once

#include "Common/ScientificDoubleSpinBox.h"

/// A spin box without arrows set like a slider: a press or drag across it sets the value, a
/// translucent bar shows it, a double click lets the user type. The wheel steps it only while
/// it has the focus; otherwise the wheel goes to the parent.
class SlidableSpinBox : public ScientificDoubleSpinBox {
  Q_OBJECT
public:
  explicit SlidableSpinBox(QWidget* parent = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
  void onEditingFinished();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void setValueAt(int x);
};

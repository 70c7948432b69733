#pragma once

#include <QDoubleSpinBox>

/// A number box that looks and behaves like a line edit: no arrows, and the wheel never
/// changes it (the wheel goes to the parent).
class DoubleLineEdit : public QDoubleSpinBox {
  Q_OBJECT
public:
  explicit DoubleLineEdit(QWidget* parent = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;
};

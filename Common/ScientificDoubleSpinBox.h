#pragma once

#include <QDoubleSpinBox>

/// A double spin box that keeps values at full precision and shows nine significant digits,
/// in exponent notation where that is shorter.
class ScientificDoubleSpinBox : public QDoubleSpinBox {
  Q_OBJECT
public:
  explicit ScientificDoubleSpinBox(QWidget* parent = nullptr);

  QString textFromValue(double value) const override;

private:
  char displayFormat_ = 'g';
  int displayPrecision_ = 9;
};

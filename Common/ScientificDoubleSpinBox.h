#pragma once

#include <QDoubleSpinBox>

/// A double spin box that keeps values at full precision and shows nine significant digits,
/// in exponent notation where that is shorter. It takes typed values in the notation it shows.
class ScientificDoubleSpinBox : public QDoubleSpinBox {
  Q_OBJECT
public:
  explicit ScientificDoubleSpinBox(QWidget* parent = nullptr);

  QString textFromValue(double value) const override;
  double valueFromText(const QString& text) const override;
  QValidator::State validate(QString& input, int& pos) const override;

private:
  /// The number of the text, without prefix and suffix; ok is false for no number.
  double typedNumber(const QString& text, bool* ok) const;

  char displayFormat_ = 'g';
  int displayPrecision_ = 9;
};

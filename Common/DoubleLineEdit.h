#pragma once

#include <QDoubleSpinBox>

/// A number box that looks and behaves like a line edit: no arrows, and the wheel never
/// changes it (the wheel goes to the parent).
class DoubleLineEdit : public QDoubleSpinBox {
  Q_OBJECT
public:
  explicit DoubleLineEdit(QWidget* parent = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;

  /// Typed values outside [lower, upper] are not taken; the minimum stays the box's value for
  /// "nothing" (its special text), which the range need not hold.
  void setAcceptedRange(double lower, double upper);
  QValidator::State validate(QString& input, int& pos) const override;

private:
  double acceptedLower_;
  double acceptedUpper_;
};

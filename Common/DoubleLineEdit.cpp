/*
 * Turns a spin box into a plain number field. The box filters its own events to keep the wheel
 * away, and validate() lets the base class judge the text before testing it against the accepted
 * range, whose initial ends at the limits of double mean no limit.
 */
#include "Common/DoubleLineEdit.h"

#include <QEvent>

#include <limits>

DoubleLineEdit::DoubleLineEdit(QWidget* parent)
    : QDoubleSpinBox(parent),
      acceptedLower_(std::numeric_limits<double>::lowest()),
      acceptedUpper_(std::numeric_limits<double>::max()) {
  setButtonSymbols(QAbstractSpinBox::NoButtons);
  setFocusPolicy(Qt::StrongFocus);
  installEventFilter(this);
  setMinimum(std::numeric_limits<double>::lowest());
  setMaximum(1e11);
  // Qt shows this text whenever the value equals the minimum, here the lowest double.
  setSpecialValueText("NaN");
}

bool DoubleLineEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && qobject_cast<QAbstractSpinBox*>(watched) != nullptr) {
    // Returning true alone would swallow the event; ignoring it as well lets Qt offer it to the
    // parent.
    event->ignore();
    return true;
  }
  return QDoubleSpinBox::eventFilter(watched, event);
}

void DoubleLineEdit::setAcceptedRange(double lower, double upper) {
  acceptedLower_ = lower;
  acceptedUpper_ = upper;
}

QValidator::State DoubleLineEdit::validate(QString& input, int& pos) const {
  const QValidator::State state = QDoubleSpinBox::validate(input, pos);
  if (state != QValidator::Acceptable || (!specialValueText().isEmpty() && input == specialValueText())) return state;
  const double typed = valueFromText(input);
  // Compared as the box rounds, so the ends of the range can be typed as shown.
  const double lower = QString::number(acceptedLower_, 'f', decimals()).toDouble();
  const double upper = QString::number(acceptedUpper_, 'f', decimals()).toDouble();
  // Intermediate instead of Invalid lets typing go on: with a lower end of 10, the 5 of 50 has to
  // be allowed to stand.
  if (acceptedLower_ > std::numeric_limits<double>::lowest() && typed < lower) return QValidator::Intermediate;
  if (acceptedUpper_ < std::numeric_limits<double>::max() && typed > upper) return QValidator::Intermediate;
  return state;
}

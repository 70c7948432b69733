#include "Common/DoubleLineEdit.h"

#include <QEvent>

#include <limits>

DoubleLineEdit::DoubleLineEdit(QWidget* parent) : QDoubleSpinBox(parent) {
  setButtonSymbols(QAbstractSpinBox::NoButtons);
  setFocusPolicy(Qt::StrongFocus);
  installEventFilter(this);
  setMinimum(std::numeric_limits<double>::lowest());
  setMaximum(1e11);
  setSpecialValueText("NaN");
}

bool DoubleLineEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && qobject_cast<QAbstractSpinBox*>(watched) != nullptr) {
    event->ignore();
    return true;
  }
  return QDoubleSpinBox::eventFilter(watched, event);
}

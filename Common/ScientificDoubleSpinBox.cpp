#include "Common/ScientificDoubleSpinBox.h"

ScientificDoubleSpinBox::ScientificDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
  // The toolkit rounds stored values to its decimal count; 323 keeps every double unrounded.
  setDecimals(323);
}

QString ScientificDoubleSpinBox::textFromValue(double value) const {
  return locale().toString(value, displayFormat_, displayPrecision_);
}

#include "Common/ScientificDoubleSpinBox.h"

#include <QRegularExpression>

ScientificDoubleSpinBox::ScientificDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
  // The toolkit rounds stored values to its decimal count; 323 keeps every double unrounded.
  setDecimals(323);
}

QString ScientificDoubleSpinBox::textFromValue(double value) const {
  return locale().toString(value, displayFormat_, displayPrecision_);
}

double ScientificDoubleSpinBox::typedNumber(const QString& text, bool* ok) const {
  QString number = text;
  if (!prefix().isEmpty() && number.startsWith(prefix())) number.remove(0, prefix().size());
  if (!suffix().isEmpty() && number.endsWith(suffix())) number.chop(suffix().size());
  return locale().toDouble(number.trimmed(), ok);
}

double ScientificDoubleSpinBox::valueFromText(const QString& text) const {
  bool ok = false;
  const double value = typedNumber(text, &ok);
  return ok ? value : QDoubleSpinBox::valueFromText(text);
}

QValidator::State ScientificDoubleSpinBox::validate(QString& input, int& pos) const {
  const QValidator::State state = QDoubleSpinBox::validate(input, pos);
  if (state == QValidator::Acceptable) return state;
  // The toolkit's box knows no exponent: "1.5e-05", as the box shows it, is a number too.
  bool ok = false;
  const double value = typedNumber(input, &ok);
  if (!ok) {
    // On the way to an exponent: "1e", "1.5e-".
    static const QRegularExpression partial(QStringLiteral(R"(^[-+]?(\d+\.?\d*|\.\d+)[eE][-+]?$)"));
    QString number = input;
    if (!suffix().isEmpty() && number.endsWith(suffix())) number.chop(suffix().size());
    if (!prefix().isEmpty() && number.startsWith(prefix())) number.remove(0, prefix().size());
    return partial.match(number.trimmed()).hasMatch() ? QValidator::Intermediate : state;
  }
  return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

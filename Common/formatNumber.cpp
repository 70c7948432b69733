/*
 * Turns numbers and text into strings for output.
 */
#include "Common/formatNumber.h"

#include <QTextCodec>

#include <cmath>

QString formatNumber(double value, int decimals) {
  if (value == 0) return QStringLiteral("0");
  // 'g' counts significant digits, so the integer digits are added: 123.456 with 2 decimals gives
  // 3 + 2 = 5 and "123.46".
  const int integerDigits = static_cast<int>(std::abs(std::log10(std::abs(value))) + 1);
  return QString::number(value, 'g', decimals + integerDigits);
}

std::string toStdStringWithCodec(const QString& text, const QString& codecName) {
  QTextCodec* codec = QTextCodec::codecForName(codecName.toUtf8());
  // An unknown codec name falls back to UTF-8.
  if (!codec) return text.toStdString();
  return std::string(codec->fromUnicode(text).constData());
}

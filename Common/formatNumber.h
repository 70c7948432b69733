#pragma once

#include <QString>

#include <string>

/// The value with as many digits after the point as decimals asks for (fewer when they are
/// trailing zeros); below one the significant digits grow with the leading zeros
/// (0.00123 with 2 gives "0.00123"). Never depends on the user's locale.
QString formatNumber(double value, int decimals);

/// The text in the named codec of the toolkit, up to its first zero byte.
std::string toStdStringWithCodec(const QString& text, const QString& codecName);

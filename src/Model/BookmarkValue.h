#pragma once

#include <string>

/// Doubles in bookmark trees: 6 significant digits, independent of the user's locale.
std::string toBookmarkText(double value);
/// 0 when the text is empty or not a number.
double bookmarkTextToDouble(const std::string& text);

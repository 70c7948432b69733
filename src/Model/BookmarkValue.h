#pragma once

#include <locale>
#include <sstream>
#include <string>

/// Doubles in bookmark trees: 6 significant digits, independent of the user's locale.
std::string toBookmarkText(double value);
/// 0 when the text is empty or not a number.
double bookmarkTextToDouble(const std::string& text);

/// Reads a number that is the whole text, independent of the user's locale; false (and the
/// value untouched) when the text is empty or something else.
template <typename T>
bool readBookmarkNumber(const std::string& text, T& value) {
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  T read{};
  stream >> read;
  if (stream.fail() || !stream.eof()) return false;
  value = read;
  return true;
}

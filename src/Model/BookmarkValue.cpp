/*
 * Converts doubles to bookmark text and back in the classic locale, so that 0.5 is not written as
 * "0,5".
 */
#include "src/Model/BookmarkValue.h"

#include <locale>
#include <sstream>

std::string toBookmarkText(double value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << value;
  return text.str();
}

double bookmarkTextToDouble(const std::string& text) {
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  double value = 0;
  // A leading number is enough here: "1.5 abc" gives 1.5, while readBookmarkNumber() refuses it.
  stream >> value;
  return stream.fail() ? 0.0 : value;
}

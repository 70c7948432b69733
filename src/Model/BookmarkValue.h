#pragma once

#include <QString>

#include <locale>
#include <memory>
#include <sstream>
#include <string>

namespace tavri::ms {
class StorageObject;
}
class TavriLabModel;

/// Doubles in bookmark trees: 6 significant digits, independent of the user's locale.
std::string toBookmarkText(double value);
/// 0 when the text is empty or not a number.
double bookmarkTextToDouble(const std::string& text);
/// The object of the open project that a bookmark names by its id; none for an empty id or
/// without a project. An id the project no longer knows shows a warning box with the title and
/// the text, %0 replaced by the id.
std::shared_ptr<tavri::ms::StorageObject> findBookmarkedObject(const TavriLabModel* model, const std::string& id,
                                                               const QString& title, const QString& failureText);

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

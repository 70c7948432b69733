/*
 * Builds a new string or list from its inputs, which stay unchanged; the functions share no state.
 * Lower-casing and trimming take the global locale anew on each call, so their results can change
 * when the program sets another one.
 */
#include "tavri/utils/StringUtils.h"

#include <cstring>
#include <locale>
#include <sstream>

namespace tavri::utils {

std::vector<std::string> splitString(const std::string& text, char delimiter) {
  std::vector<std::string> pieces;
  std::istringstream in(text);
  std::string piece;
  while (std::getline(in, piece, delimiter)) pieces.push_back(piece);
  return pieces;
}

// Puts the separator after each item and drops the last one, so two empty items with ',' give ",",
// while a single empty item gives the same empty text as an empty list.
std::string joinStrings(const std::vector<std::string>& items, char separator) {
  std::string result;
  for (const auto& item : items) {
    result += item;
    result += separator;
  }
  if (!result.empty()) result.pop_back();
  return result;
}

std::string replaceAll(const std::string& text, const std::string& search, const std::string& replacement) {
  // An empty search text would be found again and again without moving start, and the loop would
  // not end.
  if (search.empty()) return text;
  std::string result;
  std::size_t start = 0;
  for (std::size_t found = text.find(search); found != std::string::npos; found = text.find(search, start)) {
    result.append(text, start, found - start);
    result += replacement;
    // The search goes on behind the match in the source, so replacements are not searched again:
    // "aaa" with "aa" replaced by "b" gives "ba".
    start = found + search.size();
  }
  result.append(text, start, std::string::npos);
  return result;
}

std::string replaceFirst(const std::string& text, const std::string& search, const std::string& replacement) {
  const std::size_t found = text.find(search);
  if (found == std::string::npos) return text;
  return text.substr(0, found) + replacement + text.substr(found + search.size());
}

bool startsWith(const std::string& text, const std::string& prefix) {
  // A prefix counts up to its first zero byte.
  const std::size_t length = std::strlen(prefix.c_str());
  return text.size() >= prefix.size() && text.compare(0, length, prefix.c_str(), length) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  const std::size_t length = std::strlen(suffix.c_str());
  // The length up to the zero byte is at most suffix.size(), so the size test also keeps the
  // subtraction from wrapping.
  return text.size() >= suffix.size() && text.compare(text.size() - length, length, suffix.c_str(), length) == 0;
}

std::string toLowerCase(const std::string& text) {
  const std::locale locale;
  std::string result = text;
  for (char& c : result) c = std::tolower(c, locale);
  return result;
}

std::string trimmed(const std::string& text) {
  const std::locale locale;
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && std::isspace(text[first], locale)) ++first;
  while (last > first && std::isspace(text[last - 1], locale)) --last;
  // For a text of white space alone, first has reached last and the result is empty.
  return text.substr(first, last - first);
}

}  // namespace tavri::utils

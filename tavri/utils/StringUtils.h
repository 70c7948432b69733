#pragma once

#include <string>
#include <vector>

namespace tavri::utils {

/// Pieces between delimiters: consecutive delimiters give empty pieces, a delimiter at the very
/// end gives no empty last piece, an empty text gives no piece. Nothing is trimmed.
std::vector<std::string> splitString(const std::string& text, char delimiter);
/// Items separated by the separator; an empty list gives an empty text.
std::string joinStrings(const std::vector<std::string>& items, char separator);
/// Every occurrence of a non-empty search text replaced, left to right.
std::string replaceAll(const std::string& text, const std::string& search, const std::string& replacement);
/// The first occurrence replaced; the text unchanged when the search text does not occur.
std::string replaceFirst(const std::string& text, const std::string& search, const std::string& replacement);
bool startsWith(const std::string& text, const std::string& prefix);
bool endsWith(const std::string& text, const std::string& suffix);
/// Lower case by the process's global locale.
std::string toLowerCase(const std::string& text);
/// Leading and trailing white space (as the global locale classifies it) removed.
std::string trimmed(const std::string& text);

}  // namespace tavri::utils

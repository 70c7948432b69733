/*
 * Finds the extent of the number by hand, copies it in a form that from_chars accepts and lets
 * that convert it, so text behind the number does not disturb the result.
 */
#include "tavri/utils/csv/ParseAllHandler.h"

#include <cctype>
#include <charconv>
#include <cstddef>
#include <system_error>

namespace tavri::utils::csv {

namespace {

bool parseAllHandlerIsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t parseAllHandlerSkipDigits(const std::string& text, std::size_t at) {
  while (at < text.size() && parseAllHandlerIsDigit(text[at])) ++at;
  return at;
}

}  // namespace

std::optional<double> parseLeadingDouble(const std::string& cell) {
  std::size_t at = 0;
  while (at < cell.size() && std::isspace(static_cast<unsigned char>(cell[at]))) ++at;
  const std::size_t start = at;
  if (at < cell.size() && (cell[at] == '+' || cell[at] == '-')) ++at;
  const std::size_t integerEnd = parseAllHandlerSkipDigits(cell, at);
  // Counts digits on both sides of the point, so "5." and ".5" are numbers while "-" and "." are
  // not.
  std::size_t digits = integerEnd - at;
  at = integerEnd;
  if (at < cell.size() && cell[at] == '.') {
    const std::size_t fractionEnd = parseAllHandlerSkipDigits(cell, at + 1);
    digits += fractionEnd - (at + 1);
    at = fractionEnd;
  }
  if (digits == 0) return std::nullopt;
  std::string number = cell.substr(start, at - start);
  // The exponent counts only when digits follow its letter and sign.
  if (at < cell.size() && (cell[at] == 'e' || cell[at] == 'E' || cell[at] == 'd' || cell[at] == 'D')) {
    std::size_t exponent = at + 1;
    if (exponent < cell.size() && (cell[exponent] == '+' || cell[exponent] == '-')) ++exponent;
    const std::size_t exponentEnd = parseAllHandlerSkipDigits(cell, exponent);
    // Any of the four letters becomes 'e', the one from_chars knows: "1.5D+3mm" turns into
    // "1.5e+3" and gives 1500. Without exponent digits, as in "2em", the number stays 2.
    if (exponentEnd > exponent) number += 'e' + cell.substr(at + 1, exponentEnd - (at + 1));
  }
  // from_chars takes no leading plus.
  const char* first = number.data();
  if (*first == '+') ++first;
  double value = 0.0;
  const auto result = std::from_chars(first, number.data() + number.size(), value, std::chars_format::general);
  // A value out of range, such as "1e999", ends here as no number.
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

}  // namespace tavri::utils::csv

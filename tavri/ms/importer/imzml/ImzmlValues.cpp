/*
 * Turns attribute and term text into numbers and 16-byte identifiers, and identifiers back into
 * text. Each number reader first tries a quick pass that accepts only a narrow, plain form and
 * leaves the result untouched when it declines. Declined text goes on to a stream or Boost
 * conversion, and only a failure there ends in InvalidImzmlException, so the quick pass decides
 * speed and not validity.
 */
#include "tavri/ms/importer/imzml/ImzmlValues.h"

#include <boost/lexical_cast.hpp>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "tavri/ms/importer/imzml/InvalidImzmlException.h"

namespace tavri::ms::importer::imzml {

namespace {

int imzmlHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void imzmlNotANumber(const std::string& text, const std::string& what) {
  throw InvalidImzmlException(what + " \"" + text + "\" is not a number");
}

// Plain digits that cannot overflow, the form of nearly every number in a document, are read
// here; every other text takes the general reader, which gives the same value for these.
bool imzmlPlainDigits(const std::string& text, std::size_t maxDigits, std::uint64_t& value) {
  // The callers' limits keep the sum in range: 19 digits give at most 9999999999999999999, below
  // 2^64, and 18 digits stay below 2^63 for the signed count.
  if (text.empty() || text.size() > maxDigits) return false;
  std::uint64_t result = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + static_cast<std::uint64_t>(c - '0');
  }
  value = result;
  return true;
}

// Decimal text that from_chars reads whole into a finite number: both readers round
// correctly, so the value is the one the stream would give.
bool imzmlPlainDouble(const std::string& text, double& value) {
  const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  // A digit must follow the optional minus, so ".5", "+1" and "nan" are left to the general
  // reader.
  if (first >= text.size() || text[first] < '0' || text[first] > '9') return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) return false;
  }
  double result = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  // The character check lets "1-2" through; from_chars stops after the 1, and the end test
  // declines it.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(result)) return false;
  value = result;
  return true;
}

}  // namespace

std::uint64_t readUnsigned(const std::string& text, const std::string& what) {
  std::uint64_t value = 0;
  if (imzmlPlainDigits(text, 19, value)) return value;
  if (!boost::conversion::try_lexical_convert(text, value)) imzmlNotANumber(text, what);
  return value;
}

double readDouble(const std::string& text, const std::string& what) {
  double value = 0.0;
  if (imzmlPlainDouble(text, value)) return value;
  // boost::lexical_cast reads through the global locale; numbers in a file do not depend on it.
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  in >> std::noskipws >> value;
  // Text such as "1.5;" leaves the semicolon unread, so the stream's result counts only when
  // nothing follows the number.
  if (!in.fail() && in.peek() == std::char_traits<char>::eof()) {
    return value;
  }
  // NAN and INFINITY forms; everything else is refused.
  if (!boost::conversion::try_lexical_convert(text, value)) imzmlNotANumber(text, what);
  return value;
}

std::int64_t readCount(const std::string& text, const std::string& what) {
  std::uint64_t plain = 0;
  if (imzmlPlainDigits(text, 18, plain)) return static_cast<std::int64_t>(plain);
  std::int64_t count = 0;
  if (!text.empty() && !boost::conversion::try_lexical_convert(text, count)) imzmlNotANumber(text, what);
  return count;
}

std::uint64_t readUnsigned(const std::string& text, const char* what, const std::string& subject) {
  std::uint64_t value = 0;
  if (imzmlPlainDigits(text, 19, value)) return value;
  // The joined name is built only once the quick pass has declined, which spares plain numbers the
  // string work.
  return readUnsigned(text, what + subject);
}

std::int64_t readCount(const std::string& text, const char* what, const std::string& subject) {
  std::uint64_t plain = 0;
  if (text.empty()) return 0;
  if (imzmlPlainDigits(text, 18, plain)) return static_cast<std::int64_t>(plain);
  return readCount(text, what + subject);
}

Uuid readUuid(const std::string& text) {
  const auto invalid = [&text] { return InvalidImzmlException("invalid uuid string \"" + text + "\""); };
  std::size_t at = !text.empty() && text[0] == '{' ? 1 : 0;
  bool dashed = false;
  Uuid uuid{};
  for (std::size_t digit = 0; digit < 32; ++digit) {
    // A dash after the eighth digit selects the grouped form, which then demands the later dashes
    // too; without it a later dash fails as a non-hexadecimal character.
    if (digit == 8 && at < text.size() && text[at] == '-') {
      dashed = true;
    }
    if (dashed && (digit == 8 || digit == 12 || digit == 16 || digit == 20)) {
      if (at >= text.size() || text[at] != '-') throw invalid();
      ++at;
    }
    if (at >= text.size()) throw invalid();
    const int value = imzmlHexDigit(text[at++]);
    if (value < 0) throw invalid();
    // The even digit sets the byte's high half and the odd one adds the low half: "a7" gives 0xa0,
    // then 0xa7.
    uuid[digit / 2] = static_cast<std::uint8_t>(digit % 2 == 0 ? value << 4 : uuid[digit / 2] | value);
  }
  return uuid;
}

std::string uuidToString(const Uuid& uuid) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    // These are byte positions, two digits each: the dash before byte 4 falls after digit 8, in
    // the grouping readUuid accepts.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += digits[uuid[i] >> 4];
    text += digits[uuid[i] & 0x0f];
  }
  return text;
}

}  // namespace tavri::ms::importer::imzml

/*
 * Reads separated numbers from a text without depending on the locale. One template parses a
 * single number and another walks the fields and their separators; the public functions only fix
 * the number type. The position moves on through the text with each success, and the count
 * returned tells how far reading got.
 */
#include "tavri/ms/importer/dornet/scanNumbers.h"

#include <cctype>
#include <charconv>

namespace tavri::ms::importer::dornet {

namespace {

// Parses one number at position, after white space and an optional "+"; false when none is there.
template <typename Number>
bool scanNumbersField(const std::string& text, std::size_t& position, Number& value) {
  while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position]))) ++position;
  std::size_t start = position;
  // from_chars takes no leading "+", sscanf does; "+-1" stays refused.
  if (start < text.size() && text[start] == '+' && start + 1 < text.size() && text[start + 1] != '-') ++start;
  Number parsed{};
  const auto result = std::from_chars(text.data() + start, text.data() + text.size(), parsed);
  // An out-of-range number fails like a missing one, so "3000000000" yields no 32-bit signed field
  // and leaves the target alone. A minus is accepted only for signed types and doubles, so "-1" is
  // no unsigned number.
  if (result.ec != std::errc()) return false;
  value = parsed;
  position = static_cast<std::size_t>(result.ptr - text.data());
  return true;
}

// With the separators ",;," the text "1,2;3" fills three fields and returns 3; the fourth keeps
// its value because the text ends before its separator.
template <typename Number>
std::size_t scanNumbersFields(const std::string& text, const std::string& separators,
                              std::initializer_list<Number*> fields) {
  std::size_t position = 0;
  std::size_t read = 0;
  for (Number* field : fields) {
    if (read > 0) {
      // The bounds are tested before either string is indexed. White space is not skipped before a
      // separator, so "1 ,2" stops after one field, while "1, 2" gives both.
      if (read - 1 >= separators.size() || position >= text.size() || text[position] != separators[read - 1]) break;
      ++position;
    }
    if (!scanNumbersField(text, position, *field)) break;
    ++read;
  }
  return read;
}

}  // namespace

std::size_t scanDoubles(const std::string& text, const std::string& separators, std::initializer_list<double*> fields) {
  return scanNumbersFields(text, separators, fields);
}

std::size_t scanInt32s(const std::string& text, const std::string& separators,
                       std::initializer_list<std::int32_t*> fields) {
  return scanNumbersFields(text, separators, fields);
}

// Text behind the digits does not matter: "12abc" stores 12 and returns 1.
std::size_t scanUint32(const std::string& text, std::uint32_t& value) {
  return scanNumbersFields<std::uint32_t>(text, "", {&value});
}

}  // namespace tavri::ms::importer::dornet

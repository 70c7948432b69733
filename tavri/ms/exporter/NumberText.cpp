#include "tavri/ms/exporter/NumberText.h"

#include <charconv>

namespace tavri::ms::exporter {

void appendNumber(std::string& out, double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 15);
  out.append(text, result.ptr);
}

void appendFixed(std::string& out, double value, int decimals) {
  // Large enough for every double in fixed notation with up to 17 decimals.
  char text[340];
  const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, decimals);
  out.append(text, result.ptr);
}

std::string fixedText(double value, int decimals) {
  std::string text;
  appendFixed(text, value, decimals);
  return text;
}

}  // namespace tavri::ms::exporter

/*
 * Copies text byte by byte and swaps four markup characters for entities; escapeXml runs
 * appendEscapedXml on an empty string.
 */
#include "tavri/utils/XmlEscape.h"

namespace tavri::utils {

void appendEscapedXml(std::string& out, const std::string& text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

std::string escapeXml(const std::string& text) {
  std::string escaped;
  // Room for the unescaped size only: each entity makes the string longer.
  escaped.reserve(text.size());
  appendEscapedXml(escaped, text);
  return escaped;
}

}  // namespace tavri::utils

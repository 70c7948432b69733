#pragma once

#include <string>

namespace tavri::utils {

/// Appends the text with "&", "<", ">" and '"' written as entities, so that any text is safe as
/// XML or HTML content and as a double-quoted attribute value.
void appendEscapedXml(std::string& out, const std::string& text);
/// The text escaped as appendEscapedXml does.
std::string escapeXml(const std::string& text);

}  // namespace tavri::utils

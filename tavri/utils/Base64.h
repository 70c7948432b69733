#pragma once

#include <string>

namespace tavri::utils {

/// Base64 (RFC 4648 alphabet, "=" padding) of bytes held in a text, with a line feed after
/// every 76 characters when more follows; up to 57 bytes give one line.
std::string encodeBase64(const std::string& bytes);

/// The bytes of a Base64 text; characters outside the alphabet (line breaks) are skipped.
/// Throws the decoder's error "... extra characters were found at the end of the encoded
/// data ..." (a std::exception) when the text is truncated.
std::string decodeBase64(const std::string& text);

}  // namespace tavri::utils

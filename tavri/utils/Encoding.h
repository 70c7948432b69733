#pragma once

#include <string>

namespace tavri::utils {

/// UTF-8 to the system's narrow encoding, before a text reaches a narrow-character file
/// interface. The narrow encoding is UTF-8 on this platform, so the text stays as it is.
std::string utf8ToLocal8Bit(const std::string& text);
/// The reverse, for texts that come from such interfaces.
std::string local8BitToUtf8(const std::string& text);

}  // namespace tavri::utils

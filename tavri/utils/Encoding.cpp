/*
 * Passes text through in both directions without checking that it is valid UTF-8.
 */
#include "tavri/utils/Encoding.h"

namespace tavri::utils {

std::string utf8ToLocal8Bit(const std::string& text) { return text; }

std::string local8BitToUtf8(const std::string& text) { return text; }

}  // namespace tavri::utils

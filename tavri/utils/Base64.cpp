#include "tavri/utils/Base64.h"

#include <dlib/base64.h>

#include <sstream>

namespace tavri::utils {

std::string encodeBase64(const std::string& bytes) {
  dlib::base64 coder;
  // The line feed after 76 characters is part of the stored form.
  coder.set_line_ending(dlib::base64::LF);
  std::istringstream in(bytes);
  std::ostringstream out;
  coder.encode(in, out);
  return out.str();
}

std::string decodeBase64(const std::string& text) {
  dlib::base64 coder;
  std::istringstream in(text);
  std::ostringstream out;
  coder.decode(in, out);
  return out.str();
}

}  // namespace tavri::utils

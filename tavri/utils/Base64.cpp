#include "tavri/utils/Base64.h"

#include <dlib/base64.h>

#include <sstream>

namespace tavri::utils {

namespace {

// A coder and its streams per thread: setting up a pair of string streams costs several times
// the encoding of a digest, and every stored link name is one (thousands per opening).
struct Base64Encoder {
  // The line feed after 76 characters is part of the stored form.
  Base64Encoder() { coder.set_line_ending(dlib::base64::LF); }
  dlib::base64 coder;
  std::istringstream in;
  std::ostringstream out;
};

}  // namespace

std::string encodeBase64(const std::string& bytes) {
  thread_local Base64Encoder encoder;
  encoder.in.clear();
  encoder.in.str(bytes);
  encoder.out.clear();
  encoder.out.str(std::string());
  encoder.coder.encode(encoder.in, encoder.out);
  return encoder.out.str();
}

std::string decodeBase64(const std::string& text) {
  dlib::base64 coder;
  std::istringstream in(text);
  std::ostringstream out;
  coder.decode(in, out);
  return out.str();
}

}  // namespace tavri::utils

#pragma once

#include <string>
#include <vector>

namespace tavri::ms {

/// An encoded image file as a project keeps it: its bytes and its type, for a file read from
/// disk the file name's extension with its dot (".png").
struct ImageRecord {
  std::vector<char> bytes;
  std::string type;

  friend bool operator==(const ImageRecord& a, const ImageRecord& b) { return a.bytes == b.bytes && a.type == b.type; }
  friend bool operator!=(const ImageRecord& a, const ImageRecord& b) { return !(a == b); }
};

}  // namespace tavri::ms

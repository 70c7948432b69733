#pragma once

#include <cstdint>

namespace tavri::ms::exporter::imzml {

/// Where one array lies in the binary data file.
struct ExternalArray {
  /// Number of values.
  std::uint64_t arrayLength = 0;
  /// Number of bytes.
  std::uint64_t encodedLength = 0;
  /// Byte position of the first byte in the file.
  std::uint64_t offset = 0;
};

inline bool operator==(const ExternalArray& a, const ExternalArray& b) {
  return a.arrayLength == b.arrayLength && a.encodedLength == b.encodedLength && a.offset == b.offset;
}

}  // namespace tavri::ms::exporter::imzml

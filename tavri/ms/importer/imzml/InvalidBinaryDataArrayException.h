#pragma once

#include <stdexcept>
#include <string>

namespace tavri::ms::importer::imzml {

/// An array whose encoded bytes do not fit its declared kind and length.
class InvalidBinaryDataArrayException : public std::runtime_error {
public:
  /// The fixed text, followed by the detail (which array, which lengths) when one is given.
  explicit InvalidBinaryDataArrayException(const std::string& detail = "")
      : std::runtime_error(
            "Invalid data type. The .ibd file may contain a different data type than the .imzML file has specifed." +
            (detail.empty() ? std::string() : " " + detail)) {}
};

}  // namespace tavri::ms::importer::imzml

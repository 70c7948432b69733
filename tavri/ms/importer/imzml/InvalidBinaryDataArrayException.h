#pragma once

#include <string>

#include "tavri/TavriException.h"

namespace tavri::ms::importer::imzml {

/// An array whose encoded bytes do not fit its declared kind and length.
class InvalidBinaryDataArrayException : public TavriException {
public:
  /// The fixed text, followed by the detail (which array, which lengths) when one is given.
  explicit InvalidBinaryDataArrayException(const std::string& detail = "")
      : TavriException(
            "Invalid data type. The .ibd file may contain a different data type than the .imzML file has specifed." +
            (detail.empty() ? std::string() : " " + detail)) {}
};

}  // namespace tavri::ms::importer::imzml

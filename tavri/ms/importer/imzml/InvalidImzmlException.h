#pragma once

#include <string>

#include "tavri/TavriException.h"

namespace tavri::ms::importer::imzml {

/// A document or binary file the reader refuses. The text names what is wrong: the element or
/// spectrum (by index and id), the term or attribute and the value.
class InvalidImzmlException : public TavriException {
public:
  explicit InvalidImzmlException(const std::string& message) : TavriException(message) {}
};

}  // namespace tavri::ms::importer::imzml

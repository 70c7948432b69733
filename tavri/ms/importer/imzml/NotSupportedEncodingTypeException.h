/*
 * Carries the name of a refused encoding to whoever catches the exception, both on its own and
 * inside the message.
 */
#pragma once

#include <string>

#include "tavri/TavriException.h"

namespace tavri::ms::importer::imzml {

/// An array encoding the reader cannot decode (16-bit floats, compressed arrays).
class NotSupportedEncodingTypeException : public TavriException {
public:
  explicit NotSupportedEncodingTypeException(std::string encoding)
      : TavriException("Exception occurred in Tavri library"),
        encoding_(std::move(encoding)),
        description_("Encoding format \"" + encoding_ + "\" is not supported.") {}

  const std::string& getEncoding() const { return encoding_; }
  const char* what() const noexcept override { return description_.c_str(); }

private:
  // Must stay declared before description_, whose initializer reads it: members are initialized in
  // declaration order.
  std::string encoding_;
  std::string description_;
};

}  // namespace tavri::ms::importer::imzml

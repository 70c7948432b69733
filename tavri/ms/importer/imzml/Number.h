#pragma once

#include <cstddef>

namespace tavri::ms::importer::imzml {

/// One number of the binary file held by value: the iterator copies the stored bytes into
/// data() and reads them back as a double.
class Number {
public:
  virtual ~Number() = default;
  virtual void* data() = 0;
  /// Width of the kind in bytes.
  virtual std::size_t size() const = 0;
  virtual double value() const = 0;
};

}  // namespace tavri::ms::importer::imzml

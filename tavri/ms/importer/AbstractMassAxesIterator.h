#pragma once

#include <cstdint>

#include "tavri/ms/importer/SourceMassAxis.h"

namespace tavri::ms::importer {

/// Walks the distinct m/z axes of a source.
class AbstractMassAxesIterator {
public:
  virtual ~AbstractMassAxesIterator() = default;
  virtual std::uint64_t size() const = 0;
  /// Bounds and number of data points of the current axis.
  virtual SourceMassAxis get() const = 0;
  virtual bool isValid() const = 0;
  virtual void next() = 0;
  virtual std::uint64_t getPosition() const = 0;
};

}  // namespace tavri::ms::importer

#pragma once

#include <cstdint>
#include <iterator>
#include <memory>

#include "tavri/ms/importer/imzml/Number.h"
#include "tavri/ms/importer/imzml/ImzmlEnumerations.h"

namespace tavri::ms::importer::imzml {

/// Input iterator over the numbers of one array inside the mapped binary file, yielding
/// doubles. Elements may lie at any byte address; copies share the number object.
class DoubleIterator {
public:
  using iterator_category = std::input_iterator_tag;
  using value_type = double;
  using difference_type = std::int64_t;
  using pointer = const double*;
  using reference = const double&;

  DoubleIterator(NumberType numberType, const char* position);
  virtual ~DoubleIterator() = default;

  /// Reads the element at the current position.
  virtual double operator*();
  DoubleIterator& operator++();
  /// A copy n elements further (n may be negative).
  DoubleIterator advanced(std::int64_t n) const;

  friend bool operator==(const DoubleIterator& a, const DoubleIterator& b) { return a.position_ == b.position_; }
  friend bool operator!=(const DoubleIterator& a, const DoubleIterator& b) { return !(a == b); }

private:
  const char* position_;
  std::shared_ptr<Number> number_;
  double current_ = 0.0;
};

}  // namespace tavri::ms::importer::imzml

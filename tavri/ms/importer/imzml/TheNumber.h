#pragma once

#include "tavri/ms/importer/imzml/Number.h"

namespace tavri::ms::importer::imzml {

/// A number of one stored kind (int, std::int64_t, float, double), 0 until read.
template <typename T>
class TheNumber : public Number {
public:
  void* data() override { return &value_; }
  std::size_t size() const override { return sizeof(T); }
  double value() const override { return static_cast<double>(value_); }

private:
  T value_ = 0;
};

}  // namespace tavri::ms::importer::imzml

#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "tavri/utils/csv/Handler.h"

namespace tavri::utils::csv {

/// The number at the start of a cell: after optional leading white space, an optional sign,
/// digits with an optional point (at least one digit), and an optional exponent made of e, E,
/// d or D, an optional sign and digits; the rest of the cell is ignored. The point is the
/// decimal separator whatever the locale. Words for infinity or not-a-number are no number,
/// and neither is a value beyond the range of a double.
std::optional<double> parseLeadingDouble(const std::string& cell);

/// Collects the number of every cell that begins with one, in the order of the cells.
template <typename Value>
class ParseAllHandler : public Handler {
  static_assert(std::is_same_v<Value, double>, "cells are read as doubles");

public:
  void cell(const std::string& text) override {
    if (const auto value = parseLeadingDouble(text)) values_.push_back(*value);
  }
  const std::vector<Value>& getValues() const { return values_; }

private:
  std::vector<Value> values_;
};

}  // namespace tavri::utils::csv

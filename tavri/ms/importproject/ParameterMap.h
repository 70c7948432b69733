#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "tavri/ms/importproject/ParameterValue.h"

namespace tavri::ms::importproject {

/// Named typed parameters, ordered by name.
class ParameterMap {
public:
  /// Stores or replaces the value. std::runtime_error "Please provide a valid value for
  /// '<name>'." for the empty state; the map is unchanged then.
  void set(const std::string& name, const ParameterValue& value);
  bool has(const std::string& name) const;
  /// Empty when the name is missing or holds another kind.
  std::optional<bool> getBool(const std::string& name) const;
  std::optional<std::int32_t> getInt(const std::string& name) const;
  std::optional<double> getDouble(const std::string& name) const;
  std::optional<std::string> getString(const std::string& name) const;
  /// Bool "1" or "0", Integer in decimal, Double as "%.17g" (classic locale), String as it is;
  /// empty when the name is missing.
  std::optional<std::string> valueText(const std::string& name) const;
  /// "Bool", "String", "Integer" or "Double"; empty when the name is missing.
  std::optional<std::string> typeText(const std::string& name) const;

  const std::map<std::string, ParameterValue>& getValues() const { return values_; }
  bool operator==(const ParameterMap& other) const { return values_ == other.values_; }

private:
  std::map<std::string, ParameterValue> values_;
};

/// "%.17g" in the classic locale: 100 gives "100", 0.1 gives "0.10000000000000001".
std::string doubleText(double value);

}  // namespace tavri::ms::importproject

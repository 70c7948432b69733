#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace tavri::ms::importproject {

/// One typed parameter of a source or a baseline removal: none (the empty state), String,
/// Bool, Integer (signed 32-bit) or Double. Kinds never convert into each other.
class ParameterValue {
public:
  /// The empty state, which a parameter map refuses.
  ParameterValue() = default;
  ParameterValue(std::string value) : value_(std::move(value)) {}
  ParameterValue(const char* value) : value_(std::string(value)) {}
  ParameterValue(bool value) : value_(value) {}
  ParameterValue(std::int32_t value) : value_(value) {}
  ParameterValue(double value) : value_(value) {}

  bool isNone() const { return std::holds_alternative<std::monostate>(value_); }
  const std::string* getString() const { return std::get_if<std::string>(&value_); }
  const bool* getBool() const { return std::get_if<bool>(&value_); }
  const std::int32_t* getInt() const { return std::get_if<std::int32_t>(&value_); }
  const double* getDouble() const { return std::get_if<double>(&value_); }

  bool operator==(const ParameterValue& other) const { return value_ == other.value_; }
  bool operator!=(const ParameterValue& other) const { return !(*this == other); }

private:
  std::variant<std::monostate, std::string, bool, std::int32_t, double> value_;
};

}  // namespace tavri::ms::importproject

/*
 * Keeps typed parameters by name and hands them out either as their own kind or as text. A typed
 * getter answers only for the exact kind stored, so an Integer 3 asked for as a Double comes back
 * empty. valueText and typeText belong together: the text alone does not tell a Bool "1" from an
 * Integer "1". set is the one member that writes, and it keeps the empty state out.
 */
#include "tavri/ms/importproject/ParameterMap.h"

#include <array>
#include <charconv>
#include <stdexcept>

namespace tavri::ms::importproject {

void ParameterMap::set(const std::string& name, const ParameterValue& value) {
  // Checked before operator[], which would create an entry for the name.
  if (value.isNone()) throw std::runtime_error("Please provide a valid value for '" + name + "'.");
  values_[name] = value;
}

bool ParameterMap::has(const std::string& name) const { return values_.count(name) != 0; }

std::optional<bool> ParameterMap::getBool(const std::string& name) const {
  const auto found = values_.find(name);
  // The test is on the pointer, not on the flag, so a stored false is returned as false and not as
  // missing.
  if (found == values_.end() || !found->second.getBool()) return std::nullopt;
  return *found->second.getBool();
}

std::optional<std::int32_t> ParameterMap::getInt(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end() || !found->second.getInt()) return std::nullopt;
  return *found->second.getInt();
}

std::optional<double> ParameterMap::getDouble(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end() || !found->second.getDouble()) return std::nullopt;
  return *found->second.getDouble();
}

std::optional<std::string> ParameterMap::getString(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end() || !found->second.getString()) return std::nullopt;
  return *found->second.getString();
}

std::optional<std::string> ParameterMap::valueText(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  const auto& value = found->second;
  if (const auto* text = value.getString()) return *text;
  if (const auto* flag = value.getBool()) return std::string(*flag ? "1" : "0");
  if (const auto* number = value.getInt()) return std::to_string(*number);
  if (const auto* number = value.getDouble()) return doubleText(*number);
  // Reached only by the empty state, which set refuses.
  throw std::runtime_error("Invalid type");
}

std::optional<std::string> ParameterMap::typeText(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  const auto& value = found->second;
  if (value.getString()) return std::string("String");
  if (value.getBool()) return std::string("Bool");
  if (value.getInt()) return std::string("Integer");
  if (value.getDouble()) return std::string("Double");
  throw std::runtime_error("Option has unsupported type");
}

std::string doubleText(double value) {
  // to_chars with a precision prints as printf's %g does in the C locale.
  std::array<char, 64> buffer{};
  // 17 significant digits bring a finite double back unchanged. The longest result, such as
  // "-2.2250738585072014e-308", has 24 characters, so the buffer suffices and the error code needs
  // no check.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 17);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace tavri::ms::importproject
